#!/usr/bin/env bash
# Builds the main job (Release, with the system data) and runs it:
# the input method JXInput in the background and the terminal client in the
# foreground, connected over the session bus (one is started when there is
# none). Type pinyin; space or a digit commits, Ctrl-T stands for a lone
# Shift tap, Ctrl-C quits; JXInput then ends with SIGTERM and saves what it
# learned.
# With a display (DISPLAY set, XWayland included) JXInput also shows its
# candidate window at the terminal client's caret: at the composition's cell
# in terminals that name their X window (xterm and others set WINDOWID),
# else near the top left of the screen (JXTerminalClient --caret x,y,w,h
# gives a place). Without one it runs offscreen and the terminal shows the
# page alone.
# On a desktop where a JXInput already serves the session (started by IBus
# or by the session bus for Fcitx 5), the one just built runs on a session
# bus of its own, and the script says so; `build/bin/JXTerminalClient`
# alone types with the one already running.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- "$0" "$@"
fi
# The build tree is configured once; on later starts Ninja runs CMake again
# by itself when a CMake file changed. A tree configured otherwise (another
# build type or generator, or a configuration that stopped) is configured
# again.
if [ ! -f build/build.ninja ] || ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' build/CMakeCache.txt ||
  ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' build/CMakeCache.txt; then
  echo "Configuring the build in build/ (about half a minute)"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# Only what the main job runs (target jx_main_job): the programs, the
# system data and the other resources; the tests and benchmarks are left
# to tools/run-tests.sh. (Built once: not again on a bus of its own.)
if [ -z "${JX_RUN_BUILT:-}" ]; then
  cmake --build build -j "$(nproc)" --target jx_main_job
fi

# The bus name JXInput serves (its connection JXInput_1_Connection2). When
# another JXInput holds it, the one just built would end at once and the
# client would type with the other one: this one gets a bus of its own.
bus_name=com.zevra.inputmethod.jx.imk.JXInput_1_Connection2
if [ -z "${JX_RUN_BUILT:-}" ] &&
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$bus_name" 2>/dev/null | grep -q 'boolean true'; then
  echo "Another JXInput already serves this session: running the one just built on a session bus of its own" \
    "(build/bin/JXTerminalClient alone types with the one already running)"
  JX_RUN_BUILT=1 exec dbus-run-session -- "$0" "$@"
fi

log=$(mktemp)
build/bin/JXInput > "$log" 2>&1 &
server=$!
stop() {
  kill -TERM "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -f "$log"
}
trap stop EXIT
# JXInput says "ready" once its connection name is served.
for _ in $(seq 1 300); do
  grep -q '^ready$' "$log" && break
  kill -0 "$server" 2>/dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.1
done
grep -q '^ready$' "$log" || { echo "JXInput did not start" >&2; exit 1; }
build/bin/JXTerminalClient
