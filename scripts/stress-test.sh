#!/usr/bin/env bash
# The test command on a crowded machine, as a developer's CI may be. Not part
# of the test command: a whole run takes the better part of an hour. It runs
# the test command's stages twice:
#   load       on every core with `stress-ng --cpu $(nproc)` beside it, so
#              twice the machine's cores are busy;
#   two-cores  held to the first two cores (`taskset -c 0,1`), where the test
#              command runs two jobs at a time.
# Each stage's wall time is printed as it ends and in a table at the close.
# The tests' limits are not scaled unless the caller sets
# KBZN_TEST_TIMEOUT_SCALE: a run that passes here passes without help.
#
# usage: scripts/stress-test.sh [--dry-run] [--mode load|two-cores|both]
#                               [--label REGEX] [--build-dir DIR]
#   --dry-run     print what each run would do, run nothing
#   --mode        one of the two runs (default both)
#   --label REGEX instead of the whole test command, two stages: the
#                 sanitizer tree built, then only the tests whose labels
#                 match (a quick check of one part, or of this script)
#   --build-dir   the sanitizer tree of a --label run (default build/asan,
#                 configured as the test command configures it)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage.sh

dry=0
mode=both
label=""
build=build/asan
while [ $# -gt 0 ]; do
  case "$1" in
    --dry-run) dry=1 ;;
    --mode) mode=${2:?--mode needs load, two-cores or both}; shift ;;
    --label) label=${2:?--label needs a regular expression}; shift ;;
    --build-dir) build=${2:?--build-dir needs a directory}; shift ;;
    *) echo "stress-test: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

# Inside a --label run (the script calls itself, so that taskset holds every
# process of it): the two stages, with the test command's environment.
if [ "${KBZN_STRESS_LABEL_RUN:-}" = 1 ]; then
  jobs=$(nproc)
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan-system.supp}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  stage build cmake --build "$build" -j "$jobs"
  stage "tests" ctest --test-dir "$build" --output-on-failure -j "$jobs" -L "$label" -LE e2e
  exit 0
fi

case "$mode" in
  load) modes=(load) ;;
  two-cores) modes=(two-cores) ;;
  both) modes=(load two-cores) ;;
  *) echo "stress-test: --mode is load, two-cores or both, not $mode" >&2; exit 2 ;;
esac
cores=$(nproc)
if [ "$cores" -lt 2 ]; then
  echo "stress-test: needs at least two cores, this machine has $cores" >&2
  exit 2
fi

# What a run executes.
if [ -z "$label" ]; then
  workload=(bash scripts/test.sh)
else
  workload=(env KBZN_STRESS_LABEL_RUN=1 bash scripts/stress-test.sh --label "$label" --build-dir "$build")
fi

if [ "$dry" = 0 ] && ! { command -v stress-ng && command -v taskset; } > /dev/null; then
  bash scripts/deps.sh
fi

times_dir=$(mktemp -d)
load_pid=""
stop_load() {
  if [ -n "$load_pid" ]; then
    kill "$load_pid" 2> /dev/null || true
    wait "$load_pid" 2> /dev/null || true
    load_pid=""
  fi
}
trap 'stop_load; rm -rf "$times_dir"' EXIT

# Runs the workload in one mode; returns the workload's exit status.
run_mode() {
  local name=$1
  local -a prefix=()
  case "$name" in
    load)
      echo "== stress-test load: ${workload[*]} on $cores cores beside stress-ng --cpu $cores"
      # Stopped when the run ends; its own time-out only guards against
      # this script being killed.
      if [ "$dry" = 1 ]; then
        echo "   stress-ng --cpu $cores --timeout 3h --quiet &"
      else
        stress-ng --cpu "$cores" --timeout 3h --quiet &
        load_pid=$!
      fi
      ;;
    two-cores)
      echo "== stress-test two-cores: ${workload[*]} held to cores 0 and 1"
      prefix=(taskset -c 0,1)
      ;;
  esac
  if [ "$dry" = 1 ]; then
    echo "   ${prefix[*]} ${workload[*]}"
    return 0
  fi
  local status=0
  export KBZN_STAGE_TIMES=$times_dir/$name
  stage total "${prefix[@]}" "${workload[@]}" || status=$?
  unset KBZN_STAGE_TIMES
  stop_load
  return "$status"
}

overall=0
for name in "${modes[@]}"; do
  run_mode "$name" || overall=1
done
[ "$dry" = 1 ] && exit 0

echo
echo "stress-test: wall time of each stage in seconds (and its exit status when not 0)"
for name in "${modes[@]}"; do
  echo "  $name:"
  [ -f "$times_dir/$name" ] || continue
  while read -r stage seconds status; do
    if [ "$status" = 0 ]; then
      printf '    %-16s %8s\n' "$stage" "$seconds"
    else
      printf '    %-16s %8s  exit %s\n' "$stage" "$seconds" "$status"
    fi
  done < "$times_dir/$name"
done
exit "$overall"
