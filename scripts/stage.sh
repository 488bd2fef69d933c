# Sourced by the test command and the stress run: stage NAME COMMAND...
# runs one stage and reports its wall time on stderr, and in the file
# KBZN_STAGE_TIMES names when it is set: "<stage> <seconds> <exit status>".
# Returns the command's exit status.
stage() {
  local name=$1
  shift
  local start status=0
  start=$(date +%s%N)
  "$@" || status=$?
  local tenths=$((($(date +%s%N) - start) / 100000000))
  local seconds="$((tenths / 10)).$((tenths % 10))"
  echo "stage $name: $seconds s (exit $status)" >&2
  if [ -n "${KBZN_STAGE_TIMES:-}" ]; then
    echo "$name $seconds $status" >> "$KBZN_STAGE_TIMES"
  fi
  return "$status"
}
