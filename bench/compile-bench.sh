#!/usr/bin/env bash
# Speed of a whole compilation, stage by stage, against the machine's limits.
#
#   bench/compile-bench.sh [BUILD_DIR]          (default: build)
#
# For each case, a seeded instance from gen-instance (N variables, n sources
# of m clauses of 3 literals) is compiled with -d hamming and -verbose 1, and
# the report lines give the time of every stage and every file written.  In
# the same run the script times what bounds each figure: `cat` of every file
# written into a fresh file (the cost of the bytes alone), and `zcat` of the
# gzip input (a second compile from the gzip input gives the reading time to
# compare).  Peak memory is the child's maximum resident set; bytes per
# literal divide it by the literals of the hard clauses (counted in the
# largest file written).
#
# Cases: "sum:N:n:m" compiles with -a sum (no solver: the WCNF is the
# output); "leximin:N:n:m" compiles with -a leximin an instance whose
# distances are known (gen-instance's chain mode: source k at distance k),
# with a stub solver that claims each group's optimum at once (group i,
# from 0, is distance i + 1 of weight 1), so every one of the n groups is
# optimised: n WCNF files and the CNF are written, and the writing is timed
# (the check that the result CNF has a model, one MiniSat call since the
# stub prints no model, is part of the aggregator stage).
#
# Every figure is the best of REPEAT runs (default 3): on a virtual machine
# the first touch of memory the host has not yet backed costs more than the
# work itself, and the best run is the one that measures the program.
#
# Environment: CASES (default below), VANTREL (the program to time, default
# the one of BUILD_DIR), BIG=1 adds the largest cases (N = 20000,
# n = 50: a 450 MB WCNF; with leximin 50 of them), TMP (default /tmp) for the
# files, which are removed at the end, LEX_ENCODING (pairwise or compact:
# the -lex-encoding of the leximin cases; default: the option left out).
#
# Each case also prints its clauses: those of the aggregator stage and those
# of the result, and the summary gives them in millions.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
vantrel="${VANTREL:-$build/vantrel}"
gen="$build/bench/gen-instance"
runstat="$build/bench/run-stat"
CASES="${CASES:-sum:2000:10:2000 sum:10000:20:10000 leximin:1000:20:1000 leximin:1000:100:1000}"
REPEAT="${REPEAT:-3}"
[ "${BIG:-0}" = 1 ] && CASES="$CASES sum:20000:50:20000 leximin:20000:50:20000"

for tool in "$vantrel" "$gen" "$runstat"; do
    [ -x "$tool" ] || { echo "missing $tool: build first (make build)" >&2; exit 1; }
done
work="$(mktemp -d "${TMP:-/tmp}/vantrel-compile-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The stub solver of the leximin cases, for n sources of weight 1 whose
# distances are 1 .. n: run i (counted in $work/out.runs, which each compile
# removes with the outputs) claims distance i + 1 and weight 1, the cost
# (i + 1) * 2^b + 2^b - 2 of the group's soft literals, b the binary digits
# of the total weight n (the weight bits come first, each paid when false).
stub() {
    local b=0
    while [ $((1 << b)) -le "$1" ]; do b=$((b + 1)); done
    cat >"$work/stub-solver" <<EOF
#!/bin/sh
i=\$(cat "$work/out.runs" 2>/dev/null || echo 0)
echo \$((i + 1)) >"$work/out.runs"
echo "o \$(((i + 1) * $((1 << b)) + $((1 << b)) - 2))"
echo "s OPTIMUM FOUND"
EOF
    chmod +x "$work/stub-solver"
}

now() { date +%s.%N; }
# Seconds taken by the command (its output discarded), best of REPEAT runs.
seconds() {
    local t0 t1 best=""
    for _ in $(seq "$REPEAT"); do
        t0=$(now)
        "$@" >/dev/null
        t1=$(now)
        best=$(awk -v a="$t0" -v b="$t1" -v best="$best" 'BEGIN { t = b - a; printf "%.3f", (best == "" || t < best) ? t : best }')
    done
    echo "$best"
}
# Runs vantrel REPEAT times on fresh output files; the fastest run's report
# goes to $work/stat and its standard output to $work/log.
compile() {
    local best="" w st
    for _ in $(seq "$REPEAT"); do
        rm -f "$out".*
        sync
        "$runstat" "$work/stat.try" "$vantrel" "$@" >"$work/log.try"
        read -r _ w _ _ _ st <"$work/stat.try"
        [ "$st" = 0 ] || { echo "vantrel failed on $case (status $st)" >&2; cat "$work/log.try" >&2; exit 1; }
        if [ -z "$best" ] || awk -v a="$w" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$w
            mv "$work/stat.try" "$work/stat"
            mv "$work/log.try" "$work/log"
        fi
    done
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), a / b }'; }
mbps() { awk -v bytes="$1" -v s="$2" 'BEGIN { printf (s > 0 ? "%.0f" : "-"), bytes / 1e6 / s }'; }
copy() { cat "$1" >"$2"; }
stage() { awk -v s="$1" '$1 == "c" && $2 == "stage" && $3 == s ":" { print $(NF - 1) }' "$2"; }
# "c stage NAME: +V variables, +C clauses, T s": C of the stage.
stageClauses() { awk -v s="$1" '$1 == "c" && $2 == "stage" && $3 == s ":" { c = $6; sub("^[+]", "", c); print c }' "$2"; }

summary=()
for case in $CASES; do
    IFS=: read -r agg N n m <<<"$case"
    input="$work/in-$N-$n-$m.txt"
    if [ "$agg" = leximin ]; then
        "$gen" "$N" "$n" "$m" 3 1 1 1 25 chain >"$input"
        stub "$n"
    else
        "$gen" "$N" "$n" "$m" 3 1 1 1 >"$input"
    fi
    gzip -1 -c "$input" >"$input.gz"
    inBytes=$(stat -c %s "$input")
    out="$work/out"
    args=(-d hamming -a "$agg" -verbose 1)
    [ "$agg" = leximin ] && args+=(-path "$work/stub-solver")
    [ "$agg" = leximin ] && [ -n "${LEX_ENCODING:-}" ] && args+=(-lex-encoding "$LEX_ENCODING")

    compile "$input" "$out" "${args[@]}"
    read -r _ wall _ rss _ status <"$work/stat"
    read_s=$(stage read "$work/log")

    # The files written, as reported: name, bytes, seconds (summed per name).
    awk '$1 == "c" && $2 == "write" { sub(":$", "", $3); b[$3] = $4; t[$3] += $(NF - 1); k[$3]++ }
         END { for (f in b) print f, b[f], t[f], k[f] }' "$work/log" | sort >"$work/writes"

    echo "== $case: input $(awk -v b="$inBytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB," \
        "gzip $(awk -v b="$(stat -c %s "$input.gz")" 'BEGIN { printf "%.1f", b / 1e6 }') MB"
    printf '  %-12s %8s s  %6s MB/s\n' read "$read_s" "$(mbps "$inBytes" "$read_s")"
    for s in frame distances aggregator; do printf '  %-12s %8s s\n' "$s" "$(stage "$s" "$work/log")"; done
    aggClauses=$(stageClauses aggregator "$work/log")
    allClauses=$(awk '$1 == "c" && $2 == "stage" { sum += $6 } END { print sum }' "$work/log")
    printf '  clauses      aggregator %s of %s\n' "$aggClauses" "$allClauses"

    # Each file written against a copy of it; the copies add up to the cost of
    # the output bytes of the whole run.
    copyTotal=0
    writeTotal=0
    bytesTotal=0
    biggest=""
    biggestBytes=0
    while read -r file bytes t times; do
        c=$(seconds copy "$file" "$work/copy")
        rm -f "$work/copy"
        # A file written several times (one WCNF per group) is copied once per write.
        c=$(awk -v c="$c" -v k="$times" 'BEGIN { printf "%.3f", c * k }')
        copyTotal=$(awk -v a="$copyTotal" -v b="$c" 'BEGIN { print a + b }')
        writeTotal=$(awk -v a="$writeTotal" -v b="$t" 'BEGIN { print a + b }')
        bytesTotal=$(awk -v a="$bytesTotal" -v b="$bytes" -v k="$times" 'BEGIN { print a + b * k }')
        printf '  write %-28s %3d x %8.1f MB %8.3f s %6s MB/s   cat %7.3f s %6s MB/s   ratio %s\n' \
            "${file##*/}" "$times" "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" "$t" \
            "$(mbps "$((bytes * times))" "$t")" "$c" "$(mbps "$((bytes * times))" "$c")" "$(ratio "$t" "$c")"
        if [ "$bytes" -gt "$biggestBytes" ]; then biggest=$file; biggestBytes=$bytes; fi
    done <"$work/writes"

    # Literals of the hard clauses: the words of the largest file, less its
    # header, the 0 ending every clause and, in a WCNF, every clause's weight.
    words=$(wc -w <"$biggest")
    header=$(head -n 1 "$biggest")
    case "$header" in
        "p wcnf"*) lits=$(awk -v w="$words" -v c="$(awk '{ print $4 }' <<<"$header")" 'BEGIN { print w - 5 - 2 * c }') ;;
        *) lits=$(awk -v w="$words" -v c="$(awk '{ print $4 }' <<<"$header")" 'BEGIN { print w - 4 - c }') ;;
    esac
    perLit=$(awk -v r="$rss" -v l="$lits" 'BEGIN { printf "%.2f", r * 1024 / l }')
    printf '  memory       peak %.0f MB, %s literals: %s bytes per literal\n' "$(awk -v r="$rss" 'BEGIN { print r / 1024 }')" \
        "$lits" "$perLit"

    # Reading the gzip input against zcat alone.
    compile "$input.gz" "$out" -d hamming -a sum -verbose 1
    gzread_s=$(stage read "$work/log")
    zcat_s=$(seconds zcat "$input.gz")
    printf '  read gzip    %8s s   zcat %s s   ratio %s\n' "$gzread_s" "$zcat_s" "$(ratio "$gzread_s" "$zcat_s")"
    printf '  whole run    %8s s   copy of its %.0f MB of output %.3f s   ratio %s\n' "$wall" \
        "$(awk -v b="$bytesTotal" 'BEGIN { print b / 1e6 }')" "$copyTotal" "$(ratio "$wall" "$copyTotal")"
    rm -f "$out".* "$input" "$input.gz"

    summary+=("$(printf '%-26s %7s %7s %7s %7s %7s %7s %7s %7s' "$case" "$(mbps "$inBytes" "$read_s")" \
        "$(ratio "$gzread_s" "$zcat_s")" "$(mbps "$bytesTotal" "$writeTotal")" "$(ratio "$writeTotal" "$copyTotal")" \
        "$perLit" "$(ratio "$wall" "$copyTotal")" "$(awk -v c="$aggClauses" 'BEGIN { printf "%.2f", c / 1e6 }')" \
        "$(awk -v c="$allClauses" 'BEGIN { printf "%.2f", c / 1e6 }')")")
done

echo
echo "Summary (targets: read >= 400 MB/s, gzip read <= 1.3 x zcat, write >= 1000 MB/s and <= 5 x cat,"
echo "         <= 6 bytes per literal, whole run <= 10 x the copy of its output)"
printf '%-26s %7s %7s %7s %7s %7s %7s %7s %7s\n' case "read" "gz/zcat" write "w/cat" "B/lit" "run/cp" "agg M" "all M"
printf '%s\n' "${summary[@]}"
