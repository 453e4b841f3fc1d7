#!/usr/bin/env bash
# Compares MaxSAT solver set-ups on a family of generated merging instances.
#
#   bench/solver-bench.sh [BUILD_DIR]      (default: build)
#
# For every instance size and aggregator: the sum, max and psum problems are
# written once by vantrel without a solver and each set-up is timed on that
# WCNF alone; leximin and leximax are timed as whole vantrel runs with the
# set-up as -path (one solver run per group).  A run that exceeds TIMEOUT
# seconds shows as "-", for sum, max and psum with the bounds it had printed
# by then: "-[LB;UB]" (LB from "c LB N" or clasp's "c Progression : [N;..."
# lines, UB the last "o" line, "?" for none).  Every set-up must agree on
# the optimum (sum, max, psum) or on the printed group optima (leximin,
# leximax); a disagreement is reported as "WRONG".
#
# Instances: "gen:N:n:m[:f]" is gen-instance with N variables, n sources of m
# clauses of 3 literals, variable and source weights in 1..3, f % of each
# source's hidden model flipped (default 5: sources that mostly agree, as in
# a merge worth computing; 25 makes them conflict and the optimum large);
# "split:V:k" is the split mode (20 % of the clauses for the integrity
# constraint, bases of 30 %, k bases, half of them completed) on a random
# unsatisfiable 3-SAT formula over V variables (examples/gen-unsat.py,
# ratio 6; past 200 variables MiniSat takes minutes to prove such formulas
# unsatisfiable, and the split mode does it many times).
#
# Environment: TIMEOUT (default 20), INSTANCES (list as above),
# AGGREGATORS (default "sum leximin leximax"; max and psum too), POWER (of
# psum, default 2), DISTANCE (default hamming),
# SETUPS (names from the list below, default all; "portfolio@K" is the
# shipped solver held to the first K cores this bench may use, by taskset,
# so that one run compares core counts), SEED (default 7),
# LEX_ENCODING (pairwise or compact: the -lex-encoding of the leximin and
# leximax runs; default: the option left out),
# WORK (scratch folder, default a fresh one under /tmp, removed at the end).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
vantrel="$build/vantrel"
gen="$build/bench/gen-instance"
TIMEOUT="${TIMEOUT:-20}"
INSTANCES="${INSTANCES:-gen:50:5:100 gen:100:5:200 gen:200:5:400 gen:30:5:90:25 gen:50:10:100 gen:100:10:200 gen:50:5:100:25 split:100:5 split:200:5 split:150:8 split:200:7}"
AGGREGATORS="${AGGREGATORS:-sum leximin leximax}"
DISTANCE="${DISTANCE:-hamming}"
SEED="${SEED:-7}"
POWER="${POWER:-2}"
sat4j=/usr/share/java/org.ow2.sat4j.maxsat.jar

declare -A setup=(
    [clasp]="clasp"
    [usc]="clasp --opt-strategy=usc"
    [usc-k]="clasp --opt-strategy=usc,k,0"
    [usc-one]="clasp --opt-strategy=usc,one"
    [usc-pmres]="clasp --opt-strategy=usc,pmres"
    [usc-shrink]="clasp --opt-strategy=usc --opt-usc-shrink=rgs"
    [usc-shrink-min]="clasp --opt-strategy=usc --opt-usc-shrink=min"
    [usc-pmres-shrink-min]="clasp --opt-strategy=usc,pmres --opt-usc-shrink=min"
    [usc-strat]="clasp --opt-strategy=usc,oll,stratify"
    [usc-strat-shrink-min]="clasp --opt-strategy=usc,oll,stratify --opt-usc-shrink=min"
    [usc-one-strat]="clasp --opt-strategy=usc,one,stratify"
    [usc-pmres-strat]="clasp --opt-strategy=usc,pmres,stratify"
    [usc-crafty]="clasp --opt-strategy=usc --configuration=crafty"
    [usc-handy]="clasp --opt-strategy=usc --configuration=handy"
    [bb-crafty]="clasp --configuration=crafty"
    [bb-hier]="clasp --opt-strategy=bb,hier"
    [sat4j]="java -jar $sat4j"
    [portfolio]="$root/scripts/clasp-maxsat"
    # the program's own engine, one core
    [engine]="$build/vantrel-maxsat"
)
order="clasp usc usc-k usc-one usc-pmres usc-shrink usc-shrink-min usc-pmres-shrink-min usc-strat usc-strat-shrink-min usc-one-strat usc-pmres-strat usc-crafty usc-handy bb-crafty bb-hier sat4j portfolio engine"
SETUPS="${SETUPS:-$order}"

# portfolio@K: the shipped solver on the first K cores of this bench's CPU
# affinity (it counts its cores from its own affinity).
bench_cores=($(python3 -c 'import os; print(" ".join(map(str, sorted(os.sched_getaffinity(0)))))'))
for s in $SETUPS; do
    if [[ "$s" =~ ^portfolio@([1-9][0-9]*)$ ]]; then
        k=${BASH_REMATCH[1]}
        [ "$k" -le ${#bench_cores[@]} ] || { echo "$s: this bench may use ${#bench_cores[@]} cores" >&2; exit 1; }
        list=$(IFS=,; echo "${bench_cores[*]:0:$k}")
        setup[$s]="taskset -c $list $root/scripts/clasp-maxsat"
    fi
    [ -n "${setup[$s]:-}" ] || { echo "unknown set-up $s" >&2; exit 1; }
done

# The shipped solver of this build, on every core the bench may use.
export CLASP_MAXSAT_PORTFOLIO="$build/maxsat-portfolio"
for tool in "$vantrel" "$gen" "$CLASP_MAXSAT_PORTFOLIO"; do
    [ -x "$tool" ] || { echo "missing $tool: build first (make build)" >&2; exit 1; }
done

own_work=0
if [ -z "${WORK:-}" ]; then
    WORK="$(mktemp -d /tmp/vantrel-solver-bench.XXXXXX)"
    own_work=1
fi
mkdir -p "$WORK"
cleanup() { [ "$own_work" = 1 ] && rm -rf "$WORK"; return 0; }
trap cleanup EXIT

# One executable wrapper per set-up: vantrel starts -path without a shell.
for s in $SETUPS; do
    printf '#!/bin/sh\nexec %s "$1"\n' "${setup[$s]}" >"$WORK/$s"
    chmod +x "$WORK/$s"
done

now() { date +%s.%N; }

# Prints the elapsed time of the command, or "-" past the timeout; its
# standard output goes to the file named first.
timed() {
    local out="$1"
    shift
    local t0 t1 rc=0
    t0=$(now)
    timeout -s INT -k 5 "$TIMEOUT" "$@" >"$out" 2>/dev/null || rc=$?
    t1=$(now)
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
        echo "-"
    elif [ "$rc" -ne 0 ] && [ "$1" = "$vantrel" ]; then
        echo "err"
    else
        awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }'
    fi
}

# "[LB;UB]": the last lower bound and cost in the output file $1.
bounds() {
    local lb ub
    lb=$(sed -n -e 's/^c LB \([0-9][0-9]*\) *$/\1/p' -e 's/^c Progression : \[ *\([0-9][0-9]*\);.*/\1/p' "$1" | tail -n 1)
    ub=$(sed -n 's/^o \([0-9][0-9]*\).*/\1/p' "$1" | tail -n 1)
    echo "[${lb:-?};${ub:-?}]"
}

printf '%-9s %-16s' "aggregat." "instance"
for s in $SETUPS; do printf ' %14s' "$s"; done
printf '\n'

# Writes the instance named $1 (once) and prints its file name.
instance() {
    local kind a b c f
    IFS=: read -r kind a b c f <<<"$1"
    local file="$WORK/$kind-$a-$b-${c:-0}-${f:-5}"
    if [ ! -f "$file.txt" ]; then
        if [ "$kind" = gen ]; then
            "$gen" "$a" "$b" "$c" 3 3 3 "$SEED" "${f:-5}" >"$file.txt"
        else
            python3 "$root/examples/gen-unsat.py" random "$a" 6.0 "$SEED" >"$file.cnf"
            "$vantrel" "$file.cnf" "$file" -split 20 30 "$b" 50 >/dev/null
            mv "$file.cnfs" "$file.txt"
        fi
    fi
    echo "$file.txt"
}

for agg in $AGGREGATORS; do
    for name in $INSTANCES; do
        inst=$(instance "$name")
        printf '%-9s %-16s' "$agg" "$name"
        answer=""
        wrong=""
        # One WCNF for sum, max and psum; a run per set-up for the others.
        single=0
        case $agg in
            sum | max) single=1 && "$vantrel" "$inst" "$WORK/sum" -d "$DISTANCE" -a "$agg" >/dev/null ;;
            psum) single=1 && "$vantrel" "$inst" "$WORK/sum" -d "$DISTANCE" -a psum -power "$POWER" >/dev/null ;;
        esac
        for s in $SETUPS; do
            if [ "$single" = 1 ]; then
                t=$(timed "$WORK/out" "$WORK/$s" "$WORK/sum.wcnf")
                got=$(grep '^o ' "$WORK/out" | tail -n 1 || true)
                [ "$t" = "-" ] && t="-$(bounds "$WORK/out")"
            else
                t=$(timed "$WORK/out" "$vantrel" "$inst" "$WORK/lex" -d "$DISTANCE" -a "$agg" -path "$WORK/$s" \
                    ${LEX_ENCODING:+-lex-encoding "$LEX_ENCODING"})
                got=$(grep -E '^c +[0-9]+: \(' "$WORK/out" | tr -d ' ' | tr '\n' ' ' || true)
            fi
            if [ "${t:0:1}" != "-" ]; then
                if [ -z "$answer" ]; then answer="$got"; elif [ "$got" != "$answer" ]; then wrong="$wrong $s"; fi
            fi
            printf ' %14s' "$t"
        done
        printf '   %s' "${answer:0:40}"
        [ -n "$wrong" ] && printf '  WRONG:%s' "$wrong"
        printf '\n'
    done
done
