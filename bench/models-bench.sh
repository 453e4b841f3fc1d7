#!/usr/bin/env bash
# Listing speed of -models: the time to list K merged models of one result
# CNF, for several K, with the built vantrel, with an older vantrel given as
# BEFORE=/path/to/vantrel (optional), and with clingo's projected enumeration
# (--project) of the same result CNF given as ASP facts (skipped when clingo
# is not installed).  The listing time is the run with -models K minus the
# same run without it (best of REPEAT runs each).
#
#   bench/models-bench.sh [build/vantrel]     K list in KS (default 10000 50000 200000)
#
# A second table lists every merged model of generated instances (GENERATED,
# "N:n:m:flip:seed:aggregation", gen-instance with clauses of 3 literals and
# weights 1..3) in one run with -models 0 -verbose 1, and sets the listing's
# time (its "c listing" line) against the optimisation's (the sum of the
# "c solver run" lines), each run bounded by LIMIT seconds (default 600).
# With BEFORE, the older binary's listing time beside it: its run with
# -models 0 less its run without (an older binary prints no listing time).
# PARTS (default "k generated") chooses the tables.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/vantrel}
gen=$(dirname "$bin")/bench/gen-instance
PARTS=${PARTS:-"k generated"}
LIMIT=${LIMIT:-600}
GENERATED=${GENERATED:-"50:4:100:25:9:sum 50:4:100:25:1:leximin 50:4:100:25:9:leximax 50:4:100:25:1:sum \
    40:4:40:25:1:max 50:4:100:25:1:max 30:4:20:25:1:sum 30:4:20:25:1:max"}
solver=$root/scripts/clasp-maxsat
KS=${KS:-"10000 50000 200000"}
REPEAT=${REPEAT:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Two opposite sources over N variables: every interpretation is at distance
# N from the pair, so with the sum the merged base is all 2^N of them.
# "pairs": the integrity constraint (x1 | x2) & (x3 | x4) & ... leaves 3^(N/2).
instance() {  # kind N
    local kind=$1 N=$2
    echo "p cnf $N 2"
    if [ "$kind" = pairs ]; then
        for ((i = 1; i < N; i += 2)); do echo "$i $((i + 1)) 0"; done
    fi
    echo "s 1"
    for ((i = 1; i <= N; i++)); do echo "$i 0"; done
    echo "s 1"
    for ((i = 1; i <= N; i++)); do echo "-$i 0"; done
}

best() {  # command...: best wall time of REPEAT runs, in seconds
    local b="" t
    for ((r = 0; r < REPEAT; r++)); do
        local s=$(date +%s.%N)
        "$@" > "$work/out.txt" 2>/dev/null || true  # clingo ends with 10, 20 or 30
        t=$(echo "$(date +%s.%N) - $s" | bc -l)
        if [ -z "$b" ] || (( $(echo "$t < $b" | bc -l) )); then b=$t; fi
    done
    printf '%.2f' "$b"
}

# The result CNF as facts: var(V), pos(C,V), neg(C,V); the rules choose the
# variables, forbid each falsified clause and project on 1..N.
asp() {  # cnf N
    awk -v N="$2" '
        /^p cnf/ { print "var(1.." $3 ")."; next }
        /^c/ || /^p/ { next }
        { c++; print "clause(" c ")."; for (i = 1; i < NF; i++) { v = $i; if (v > 0) print "pos(" c "," v ")."; else print "neg(" c "," (-v) ")." } }
        END { print "input(1.." N ")." }' "$1"
    cat <<'ASP'
{ x(V) } :- var(V).
:- clause(C), not x(V) : pos(C,V); x(V) : neg(C,V).
#project x(V) : input(V).
ASP
}

if [[ " $PARTS " == *" k "* ]]; then
    printf '%-14s %8s %10s %10s %10s\n' instance K before after clingo
    for instanceKind in "free 18" "pairs 24"; do
        set -- $instanceKind
        instance "$1" "$2" > "$work/in.txt"
        args=("$work/in.txt" "$work/out" -d hamming -a sum -path "$solver")
        base=$(best "$bin" "${args[@]}")
        before_base=""
        if [ -n "${BEFORE:-}" ]; then before_base=$(best "$BEFORE" "${args[@]}"); fi
        "$bin" "${args[@]}" > /dev/null 2>&1
        have_clingo=0
        if command -v clingo > /dev/null; then
            have_clingo=1
            asp "$work/out.cnf" "$2" > "$work/out.lp"
        fi
        for K in $KS; do
            after=$(echo "$(best "$bin" "${args[@]}" -models "$K") - $base" | bc -l)
            grep -q "^c Number of merged models: " "$work/out.txt"
            before=skipped
            if [ -n "${BEFORE:-}" ]; then
                before=$(printf '%.2f' "$(echo "$(best "$BEFORE" "${args[@]}" -models "$K") - $before_base" | bc -l)")
            fi
            ascp="not installed: skipped"
            if [ $have_clingo = 1 ]; then
                ascp=$(best clingo --project -n "$K" -q "$work/out.lp")
            fi
            printf '%-14s %8s %10s %10.2f %10s\n' "$1 N=$2" "$K" "$before" "$after" "$ascp"
        done
    done
fi

if [[ " $PARTS " == *" generated "* ]]; then
    echo
    printf '%-22s %-8s %8s %9s %9s %7s %9s\n' instance agg models optimise listing ratio before
    for g in $GENERATED; do
        IFS=: read -r N n m flip seed agg <<<"$g"
        "$gen" "$N" "$n" "$m" 3 3 3 "$seed" "$flip" > "$work/gen.txt"
        rc=0
        timeout -k 5 "$LIMIT" "$bin" "$work/gen.txt" "$work/gen" -d hamming -a "$agg" -path "$solver" -models 0 \
            -verbose 1 > "$work/gen.out" 2>&1 || rc=$?
        optimise=$(awk '/^c solver run [0-9]+:/ { s += $(NF - 1) } END { printf "%.2f", s }' "$work/gen.out")
        models=$(awk '/^c listing:/ { print $3 }' "$work/gen.out")
        listing=$(awk '/^c listing:/ { print $(NF - 1) }' "$work/gen.out")
        if [ -z "$listing" ]; then
            models="-"
            listing="> $LIMIT"
            ratio="-"
            [ "$rc" = 124 ] || listing="failed ($rc)"
        else
            ratio=$(awk -v l="$listing" -v o="$optimise" 'BEGIN { printf (o > 0 ? "%.2f" : "-"), l / o }')
            listing=$(printf '%.2f' "$listing")
        fi
        before=skipped
        if [ -n "${BEFORE:-}" ]; then
            genArgs=("$work/gen.txt" "$work/old" -d hamming -a "$agg" -path "$solver")
            t0=$(date +%s.%N)
            timeout -k 5 "$LIMIT" "$BEFORE" "${genArgs[@]}" > /dev/null 2>&1 || true
            t1=$(date +%s.%N)
            if timeout -k 5 "$LIMIT" "$BEFORE" "${genArgs[@]}" -models 0 > /dev/null 2>&1; then
                before=$(echo "$(date +%s.%N) - $t1 - ($t1 - $t0)" | bc -l | xargs printf '%.2f')
            else
                before="> $LIMIT"
            fi
        fi
        printf '%-22s %-8s %8s %9s %9s %7s %9s\n' "gen:$N:$n:$m:$flip:$seed" "$agg" "$models" "$optimise" "$listing" \
            "$ratio" "$before"
    done
fi
