#!/usr/bin/env bash
# The campaign command (scripts/vantrel-campaign) end to end, with clasp:
# four shipped examples in two families x two operators x two solver set-ups
# (scripts/clasp-maxsat and plain clasp), -j 2.
#
#   tests/campaign-test.sh VANTREL
#
# - the table has one row per run, and every row's optimum and merged-model
#   count are those of a direct vantrel run;
# - a campaign interrupted twice (Ctrl-C, then a killed process group) and
#   started again gives the same table as one left alone, without running
#   again the runs that were done;
# - a run past its time limit is a timeout row with the solver's best cost
#   and lower bound and no result CNF; a failed run is a failed row, run again
#   on the next start, while the timeout is not;
# - the pictures are PNG and SVG files that parse;
# - the Slurm script parses, its array tasks cover the job list once, and
#   run by hand they give the same table;
# - an instance name holding a tab or a newline is refused, named in full,
#   before any run; DA² operators (:within-sum, :within-max) give the
#   optima of direct -within runs; a NAME=COMMAND set-up is read by /bin/sh.
# Registered in ctest as RealSolver.Campaign: it needs clasp, GNU parallel and
# python3-matplotlib (scripts/install-deps.sh).
set -euo pipefail

vantrel="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
root="$(cd "$(dirname "$0")/.." && pwd)"
campaign="$root/scripts/vantrel-campaign"
work="$(mktemp -d /tmp/vantrel-campaign-test.XXXXXX)"
running=""
cleanup() {
    # Only the process group this test started, if a failure left it running.
    [ -n "$running" ] && [ -d "/proc/$running" ] && kill -KILL -- "-$running" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in clasp parallel; do command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh)"; done
py=$(command -v /usr/bin/python3 || command -v python3)
"$py" -c 'import matplotlib' 2>/dev/null || fail "python3-matplotlib is missing (scripts/install-deps.sh)"

mkdir -p "$work/fam/party" "$work/fam/town"
cp "$root/examples/agents.txt" "$root/examples/meeting.txt" "$work/fam/party/"
cp "$root/examples/council.txt" "$root/examples/survey.txt" "$work/fam/town/"
pairs=hamming:sum,drastic:max
runs=16

# The table without its two time columns, which no two runs share.
table() {
    "$py" - "$1" <<'EOF'
import csv, sys
for row in csv.DictReader(open(sys.argv[1])):
    row.pop("time_s"); row.pop("solver_time_s")
    print(",".join("%s=%s" % kv for kv in row.items()))
EOF
}
column() {  # column NAME CSV: the values, one per line
    "$py" -c 'import csv, sys; [print(r[sys.argv[1]]) for r in csv.DictReader(open(sys.argv[2]))]' "$1" "$2"
}
# Inode and modification time of every whole report, to see which runs ran again.
stamps() {
    for d in "$1"/runs/*/; do
        if [ -f "$d/done" ]; then stat -c "$(basename "$d") %i %y" "$d/report.json"; fi
    done | sort
}

# --- 1. a campaign left alone
"$campaign" --vantrel "$vantrel" -p "$pairs" -s "$root/scripts/clasp-maxsat" -s clasp -t 60 -j 2 \
    "$work/ref" "$work/fam" >"$work/ref.out" 2>&1 || { cat "$work/ref.out"; fail "the campaign failed"; }
grep -qx "campaign $work/ref: $runs runs, $runs done, 0 timed out, 0 failed" "$work/ref.out" ||
    { cat "$work/ref.out"; fail "no summary line"; }
[ "$(column id "$work/ref/results.csv" | sort -u | wc -l)" = $runs ] || fail "not one row per run"
[ "$(column status "$work/ref/results.csv" | sort -u)" = done ] || fail "a run is not done"

# Every row against a direct run of the same instance and operator.
while IFS=, read -r instance distance aggregation optimum models; do
    out="$("$vantrel" "$instance" "$work/direct" -d "$distance" -a "$aggregation" -path clasp -models 0)"
    want_opt="$(sed -n 's/^c The optimal value found is: //p' <<<"$out")"
    want_models="$(sed -n 's/^c Number of merged models: //p' <<<"$out")"
    [ -n "$want_opt" ] && [ -n "$want_models" ] || fail "direct run of $instance printed no optimum or count"
    [ "$optimum" = "$want_opt" ] && [ "$models" = "$want_models" ] ||
        fail "$instance $distance:$aggregation: table $optimum / $models, direct run $want_opt / $want_models"
done < <("$py" -c '
import csv, sys
for r in csv.DictReader(open(sys.argv[1])):
    print(",".join([r["instance"], r["distance"], r["aggregation"], r["optimum"], r["merged_models"]]))
' "$work/ref/results.csv")

# The pictures: PNG signature, SVG that parses.
for stem in cactus mergedsize-party mergedsize-town; do
    [ "$(head -c 8 "$work/ref/$stem.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
        fail "$stem.png is not a PNG image"
    "$py" -c 'import sys, xml.etree.ElementTree as E; assert E.parse(sys.argv[1]).getroot().tag.endswith("svg")' \
        "$work/ref/$stem.svg" || fail "$stem.svg is not an SVG image"
done

# --- 2. the same campaign interrupted, then started again
# Same set-up names and commands, each solver run delayed by DELAY seconds
# so that the interruptions land in the middle.
printf '#!/bin/sh\nsleep "${DELAY:-0}"\nexec "$@"\n' >"$work/slowly"
chmod +x "$work/slowly"
interrupted=(--vantrel "$vantrel" -p "$pairs" -s "clasp-maxsat=$work/slowly $root/scripts/clasp-maxsat"
             -s "clasp=$work/slowly clasp" -t 60 -j 2 "$work/int" "$work/fam")
logged() { [ -f "$work/int/joblog" ] && echo $(($(wc -l <"$work/int/joblog") - 1)) || echo 0; }
# Starts the campaign in a process group of its own, waits until the job log
# has grown by at least 2 runs, then sends SIGNAL to that group.
interrupt() {
    local signal=$1 before after
    before=$(logged)
    set -m  # job control: the campaign leads a process group, and SIGINT reaches it
    DELAY=0.4 "$campaign" "${interrupted[@]}" >>"$work/int.out" 2>&1 &
    running=$!
    set +m
    for _ in $(seq 200); do
        after=$(logged)
        [ "$after" -ge $((before + 2)) ] && break
        sleep 0.05
    done
    kill "-$signal" -- "-$running"
    { wait "$running"; } 2>/dev/null || true
    running=""
    [ "$(logged)" -lt $runs ] || fail "the campaign ended before its interruption by SIG$signal"
}
interrupt INT
first=$(stamps "$work/int")
interrupt KILL
second=$(stamps "$work/int")
[ -n "$first" ] && [ "$(comm -23 <(echo "$first") <(echo "$second"))" = "" ] ||
    fail "runs done before the second interruption ran again"
"$campaign" "${interrupted[@]}" >"$work/int.out" 2>&1 || { cat "$work/int.out"; fail "the resumed campaign failed"; }
grep -q "resuming" "$work/int.out" || fail "the campaign did not resume its job log"
[ "$(comm -23 <(echo "$second") <(stamps "$work/int"))" = "" ] || fail "the resumed campaign ran done runs again"
diff <(table "$work/ref/results.csv") <(table "$work/int/results.csv") >&2 ||
    fail "the interrupted campaign's table differs from the one left alone"

# --- 3. a timeout and a failure
printf '#!/bin/sh\necho "c LB 3"\necho "o 7"\nexec sleep 30\n' >"$work/slow"
printf '#!/bin/sh\nexit 1\n' >"$work/broken"
chmod +x "$work/slow" "$work/broken"
set +e
"$campaign" --vantrel "$vantrel" -p hamming:sum -s "$work/slow" -s "$work/broken" -t 1 -j 2 \
    "$work/lim" "$work/fam/party/agents.txt" >"$work/lim.out" 2>&1
status=$?
set -e
[ $status = 1 ] || { cat "$work/lim.out"; fail "a campaign with a failed run ended with status $status"; }
grep -qx "campaign $work/lim: 2 runs, 0 done, 1 timed out, 1 failed" "$work/lim.out" ||
    { cat "$work/lim.out"; fail "wrong summary line"; }
"$py" - "$work/lim/results.csv" <<'EOF' || fail "wrong timeout or failure rows"
import csv, sys
rows = {r["setup"]: r for r in csv.DictReader(open(sys.argv[1]))}
t, f = rows["slow"], rows["broken"]
assert (t["status"], t["best_cost"], t["lower_bound"], t["optimum"], t["result_clauses"]) == ("timeout", "7", "3", "", ""), t
assert f["status"] == "failed" and f["optimum"] == "", f
EOF
ls "$work"/lim/runs/*slow/out.cnf 2>/dev/null && fail "a timed-out run left a result CNF"
before=$(stamps "$work/lim")
"$campaign" --vantrel "$vantrel" -p hamming:sum -s "$work/slow" -s "$work/broken" -t 1 -j 2 \
    "$work/lim" "$work/fam/party/agents.txt" >"$work/lim.out" 2>&1 && fail "the failed run passed the second time"
[ "$(stamps "$work/lim")" = "$before" ] || fail "the timed-out run ran again"
[ "$(grep -c broken "$work/lim/joblog")" = 2 ] || fail "the failed run was not run again"

# --- 4. the Slurm array script
bash -n "$root/scripts/vantrel-campaign.slurm" || fail "the Slurm script does not parse"
"$campaign" --vantrel "$vantrel" -p "$pairs" -s "$root/scripts/clasp-maxsat" -s clasp -t 60 --chunk 5 --jobs-only \
    "$work/slurm" "$work/fam" >"$work/slurm.out"
grep -q -- "--array=0-3 " "$work/slurm.out" || { cat "$work/slurm.out"; fail "wrong array for 16 runs by 5"; }
cmp -s "$work/ref/jobs.tsv" "$work/slurm/jobs.tsv" || fail "the Slurm job list is not the campaign's"
for task in 0 1 2 3; do
    SLURM_ARRAY_TASK_ID=$task VANTREL_CAMPAIGN_LIST=1 bash "$root/scripts/vantrel-campaign.slurm" "$work/slurm"
done >"$work/slurm.ids"
diff "$work/slurm.ids" <(cut -f1 "$work/ref/jobs.tsv") >&2 || fail "the array tasks do not cover the job list once"
for task in 0 1 2 3; do
    SLURM_ARRAY_TASK_ID=$task bash "$root/scripts/vantrel-campaign.slurm" "$work/slurm" || fail "array task $task failed"
done
"$campaign" --report-only "$work/slurm" >/dev/null || fail "the table of the Slurm runs"
diff <(table "$work/ref/results.csv") <(table "$work/slurm/results.csv") >&2 ||
    fail "the Slurm runs' table differs from the GNU parallel one"

# --- 5. names the job list cannot hold; DA² operators; set-ups through /bin/sh
for name in $'a\tb.txt' $'a\nb.txt'; do
    rm -rf "$work/odd"
    mkdir -p "$work/odd/fam"
    cp "$root/examples/agents.txt" "$work/odd/fam/ok.txt"
    cp "$root/examples/agents.txt" "$work/odd/fam/$name"
    set +e
    "$campaign" --vantrel "$vantrel" -p hamming:sum -s clasp -t 60 "$work/odd/res" "$work/odd/fam" >"$work/odd.out" 2>&1
    status=$?
    set -e
    want="vantrel-campaign: instance $(printf '%q' "$work/odd/fam/$name") holds a tab or a newline, which the job list cannot hold: rename it"
    [ $status = 2 ] && [ "$(cat "$work/odd.out")" = "$want" ] ||
        { cat "$work/odd.out"; fail "the instance $(printf '%q' "$name") was not refused (status $status)"; }
    [ ! -e "$work/odd/res/runs" ] || fail "a run started beside the instance $(printf '%q' "$name")"
done
# The set-up's first argument is one word only when /bin/sh reads the quotes.
printf '#!/bin/sh
[ "$1" = "two words" ] || exit 3
exec clasp "$2"
' >"$work/quoted"
chmod +x "$work/quoted"
da2=hamming:max:within-sum,drastic:psum:2:within-max,hamming:sum:within-max
"$campaign" --vantrel "$vantrel" -p "$da2" -s "quoted=$work/quoted 'two words'" -t 60 -j 2 \
    "$work/da2" "$work/fam/party" >"$work/da2.out" 2>&1 || { cat "$work/da2.out"; fail "the DA² campaign failed"; }
grep -qx "campaign $work/da2: 6 runs, 6 done, 0 timed out, 0 failed" "$work/da2.out" ||
    { cat "$work/da2.out"; fail "wrong summary line of the DA² campaign"; }
[ -d "$work/da2/runs/party__agents.txt__drastic-psum-p2-within-max__quoted" ] || fail "no DA² run folder of its own"
while IFS=, read -r instance distance aggregation optimum; do
    agg=${aggregation%%:*} power=() within=${aggregation##*:within-}
    [[ "$aggregation" =~ ^psum:([0-9]) ]] && power=(-power "${BASH_REMATCH[1]}")
    out="$("$vantrel" "$instance" "$work/direct" -d "$distance" -a "$agg" "${power[@]}" -within "$within" -path clasp)"
    want_opt="$(sed -n 's/^c The optimal value found is: //p' <<<"$out")"
    [ -n "$want_opt" ] && [ "$optimum" = "$want_opt" ] ||
        fail "$instance $distance:$aggregation: table $optimum, direct -within run ${want_opt:-none}"
done < <("$py" -c '
import csv, sys
for r in csv.DictReader(open(sys.argv[1])):
    print(",".join([r["instance"], r["distance"], r["aggregation"], r["optimum"]]))
' "$work/da2/results.csv")
echo "campaign tests passed"
