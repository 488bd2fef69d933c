#!/usr/bin/env bash
# Counts the instructions of the whole client at the table with callgrind:
# the same two quick deals as bench_client's BM_EntryAndResult (the table
# server with its robots, the stand-in lobby and KbZn under an Xvfb of its
# own), with one profile written each time the window shows a frame, so
# that each holds the frame and everything handled since the frame before
# it (the first: start-up and the entry's first frame; the one with
# ShowResultBox: the wake where a result and the next deal arrive). Counts
# do not depend on the machine's load, as times do. At the end it prints the
# entry's count: the window's thread from the making of the table's window
# (CGameFrameApp::CreateMainWindow) to its first frame, the start-up before
# it (the dynamic linker, the video's start, the server's version check) left
# out, as bench_client's entry_cpu_ms leaves it out.
#
#   bash bench/client/callgrind-client.sh BUILD OUT [WIDTH HEIGHT]
#
# BUILD is an optimised tree (build/bench; a -g build names lines too),
# OUT the directory for the profiles (cg.out.<pid>.<n>-<thread>), the
# client's frame times and the server's log. Read one profile with
# callgrind_annotate --inclusive=yes OUT/cg.out.<pid>.<n>-01.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 BUILD OUT [WIDTH HEIGHT]" >&2; exit 2; }
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
width=${3:-1920}
height=${4:-1080}
for program in "$build/game/KbZn" "$build/tools/tableserver/table-server" "$build/tools/lobby/stand-in-lobby"; do
  [ -x "$program" ] || { echo "$0: $program is not built" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "$0: valgrind is not installed" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/kbzn-callgrind-XXXXXX")
xvfb_pid=""
server_pid=""
lobby_pid=""
stop_all() {
  local client=""
  if [ -n "$lobby_pid" ]; then
    client=$(pgrep -P "$lobby_pid" | head -n 1 || true)
    kill -TERM "$lobby_pid" 2>/dev/null || true
    wait "$lobby_pid" 2>/dev/null || true
  fi
  # The lobby ends the client (a group of its own) as it goes; here in
  # case it could not. callgrind writes what it counted since the last
  # frame as it ends.
  if [ -n "$client" ] && kill -0 "$client" 2>/dev/null; then
    kill -TERM -- "-$client" 2>/dev/null || kill -TERM "$client" 2>/dev/null || true
    sleep 3
  fi
  for pid in $server_pid $xvfb_pid; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap stop_all EXIT

cat >"$tmp/client.sh" <<EOF
#!/bin/sh
exec valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file=$out/cg.out.%p \\
  '--dump-after=*COrbitVaneWnd::OnPaint*' $build/game/KbZn "\$@"
EOF
chmod +x "$tmp/client.sh"

Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { echo "$0: Xvfb did not start" >&2; exit 1; }
mkdir -m 700 "$tmp/runtime"
mkdir "$tmp/lobby"
export DISPLAY=:$(head -n 1 "$tmp/display") XDG_RUNTIME_DIR=$tmp/runtime XDG_STATE_HOME=$tmp/state \
  XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data SDL_AUDIODRIVER=dummy KBZN_FRAME_TIMES=$out/frames.txt

"$build/tools/tableserver/table-server" --listen 127.0.0.1:0 --auto-start 1 --deals 2 --keep-open 1 \
  --turn-seconds 1 --grace 0 --robot-delay 20 --deal-show 1000 --seed 7 >"$out/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 200); do grep -q '^listening on ' "$out/server.log" && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out/server.log" | head -n 1)
[ -n "$port" ] || { echo "$0: the table server did not start" >&2; exit 1; }
"$build/tools/lobby/stand-in-lobby" --client "$tmp/client.sh" --server "127.0.0.1:$port" --root "$tmp/lobby" \
  --timeout 86400 --table 1 --user 10001 >"$out/lobby.log" 2>&1 </dev/null &
lobby_pid=$!

# Under callgrind the client runs some fifty times slower: the second deal
# is waited for, then time for the client to take the result in.
end=$((SECONDS + 900))
until grep -q '^deal 2 starts' "$out/server.log"; do
  [ $SECONDS -lt $end ] || { echo "$0: the second deal did not start" >&2; exit 1; }
  sleep 1
done
sleep 40
echo "$0: profiles in $out"
first=$(ls "$out"/cg.out.*.1-01 2>/dev/null | head -n 1)
if [ -n "$first" ]; then
  # Inclusive counts of the two parts of the first profile: the window made
  # with its table, and the message loop up to the first frame.
  callgrind_annotate --inclusive=yes --threshold=100 "$first" 2>/dev/null | awk '
    / [^ ]*:CGameFrameApp::CreateMainWindow\(\) \[/ && !made { gsub(",", "", $1); made = $1 }
    / [^ ]*:platform::MessageLoop::Run\(\) \[/ && !loop { gsub(",", "", $1); loop = $1 }
    END { if (made && loop) printf "entry: %.1f M instructions (the window and its table %.1f M, to the first frame %.1f M)\n", (made + loop) / 1e6, made / 1e6, loop / 1e6 }'
fi
