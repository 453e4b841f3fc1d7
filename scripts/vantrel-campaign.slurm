#!/usr/bin/env bash
#SBATCH --job-name=vantrel-campaign
#SBATCH --output=vantrel-campaign-%A_%a.out
#SBATCH --cpus-per-task=1
#SBATCH --mem-per-cpu=4G
# A vantrel campaign as a Slurm array job: array task T runs lines
# T*CHUNK+1 .. (T+1)*CHUNK of the job list, one after the other, with the
# same per-run command and report as the GNU parallel campaign
# (scripts/vantrel-campaign-run).  On the cluster's login node:
#
#   scripts/vantrel-campaign --jobs-only [OPTIONS] RESULTS INSTANCE...
#       (writes RESULTS/jobs.tsv and RESULTS/campaign.env, prints the line below)
#   sbatch --array=0-TASKS_MINUS_1 --time=HH:MM:SS scripts/vantrel-campaign.slurm RESULTS
#   sbatch --dependency=afterany:ARRAY_JOB_ID --wrap "scripts/vantrel-campaign --report-only RESULTS"
#
# RESULTS must be on a file system every node sees; --time must cover CHUNK
# runs.  Submitting the array again runs only the runs that are not done.
# Outside Slurm, SLURM_ARRAY_TASK_ID=T runs task T here, and with
# VANTREL_CAMPAIGN_LIST=1 the task only prints the ids of its runs.
set -u
[ $# -eq 1 ] || { echo "usage: sbatch --array=0-N $0 RESULTS" >&2; exit 2; }
results=$1
[ -f "$results/campaign.env" ] && [ -f "$results/jobs.tsv" ] ||
    { echo "no campaign in $results: write it with scripts/vantrel-campaign --jobs-only" >&2; exit 2; }
# VANTREL TIMEOUT MODELS FILES RUNNER CHUNK, as written by --jobs-only
. "$results/campaign.env"
task=${SLURM_ARRAY_TASK_ID:?not an array task: submit with sbatch --array}
first=$((task * CHUNK + 1))
last=$((first + CHUNK - 1))

failed=0
while IFS=$'\t' read -r id instance distance aggregation setup program; do
    if [ "${VANTREL_CAMPAIGN_LIST:-0}" = 1 ]; then
        printf '%s\n' "$id"
        continue
    fi
    "$RUNNER" "$results" "$VANTREL" "$TIMEOUT" "$MODELS" "$FILES" \
        "$id" "$instance" "$distance" "$aggregation" "$setup" "$program" </dev/null || {
        echo "failed: $id" >&2
        failed=$((failed + 1))
    }
done < <(sed -n "${first},${last}p" "$results/jobs.tsv")
[ "$failed" -eq 0 ]
