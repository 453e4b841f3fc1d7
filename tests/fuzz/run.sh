#!/usr/bin/env bash
# Runs one fuzz target of build-fuzz for a bounded time:
#   tests/fuzz/run.sh TARGET SECONDS
# New inputs go to build-fuzz/corpus/TARGET (the seeds of tests/fuzz/corpus
# are read, never written); a crashing input is saved as
# build-fuzz/artifacts/TARGET-crash-... and the script fails.
set -euo pipefail
target=$1
seconds=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
mkdir -p "$build/corpus/$target" "$build/artifacts"
case $target in
  fuzz_solver_output) max_len=65536 ;;
  *) max_len=4096 ;;
esac
# The targets' own output (progress lines, error messages of refused inputs)
# is shut off; libFuzzer and the sanitizers still report on a copy of stderr.
dict=()
[ -f "$root/tests/fuzz/$target.dict" ] && dict=(-dict="$root/tests/fuzz/$target.dict")
exec "$build/tests/fuzz/$target" "${dict[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
  -max_len="$max_len" -close_fd_mask=3 -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/$target-" \
  "$build/corpus/$target" "$root/tests/fuzz/corpus/$target"
