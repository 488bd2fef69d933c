#!/usr/bin/env bash
# The test command: installs what is missing, builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer, runs every test (the fuzz
# seed corpora included, and one deal played end to end under Xvfb), and
# checks that the clang fuzzing build compiles.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage's wall time is reported as it ends (scripts/stage.sh).
source scripts/stage.sh

stage deps bash scripts/deps.sh

# Includes run downward only: a library never reaches a layer above it.
stage layers python3 scripts/check-layers.py

jobs=$(nproc)
build=${BUILD_DIR:-build/asan}

# The benchmarks are built and run in their own optimised tree
# (scripts/bench.sh), not here. The test command's trees compile the sources
# in batches (KBZN_UNITY), which saves over a third of the compiling.
stage asan-configure cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKBZN_SANITIZE=ON -DKBZN_BENCH=OFF -DKBZN_UNITY=ON
stage asan-build cmake --build "$build" -j "$jobs"
# And by what the compiler read: every header each object was built with.
stage layers-deps python3 scripts/check-layers.py --deps "$build"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan-system.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# No scale for the tests' waits here: their own limits are sized for this
# build on a machine crowded several times over (a caller's
# KBZN_TEST_TIMEOUT_SCALE still stands), so a run of ctest by hand behaves
# as this stage does.
stage asan-tests ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE e2e

# The whole system end to end, away from any display of the user's: the play
# script's headless run (KbZn seated with three robots, one deal) and its
# pictures.
stage e2e xvfb-run -a ctest --test-dir "$build" -L e2e --output-on-failure

# The threaded parts again under ThreadSanitizer: the network library, the
# platform layer beneath it, the engine modules (the MIDI player's callback
# thread), the frame's core (the communication thread, the notice thread,
# the desktop channel's listeners), and of the frame's views the web page
# (the browser threads), its filter, the table view's base and the replays
# (the match replay's upload thread).
stage tsan-configure cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKBZN_TSAN=ON -DKBZN_BENCH=OFF -DKBZN_UNITY=ON
stage tsan-build cmake --build build/tsan -j "$jobs" --target net_tests platform_tests engine_modules_tests frame_core_tests frame_ui_threaded_tests
# ThreadSanitizer runs the code several times slower: the tests' waits for
# the network and the page threads get three times as long (limits, not
# timings; a value set by the caller stands).
export KBZN_TEST_TIMEOUT_SCALE=${KBZN_TEST_TIMEOUT_SCALE:-3}
# FluidSynth loads soundfonts with OpenMP, whose thread pool ThreadSanitizer
# cannot follow: one thread keeps it out of the picture.
stage tsan-tests env OMP_NUM_THREADS=1 TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}" ctest --test-dir build/tsan -L 'net|platform|engine|frame' -LE 'fuzz|visual' --output-on-failure -j "$jobs"
stage tsan-ui-tests env TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}" ctest --test-dir build/tsan -L ui -R 'Replay|WebPageCtrl|NavigationFilter|AllowList|TableViewHost' --output-on-failure -j "$jobs"

# The libFuzzer targets must keep building with clang: those and what they
# link, not the programs and tools of the rest of the tree.
stage fuzz-configure env CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKBZN_FUZZ=ON -DKBZN_UNITY=ON
stage fuzz-build cmake --build build/fuzz -j "$jobs" --target fuzz_targets
