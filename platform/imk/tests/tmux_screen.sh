# Shared by the terminal-client checks (sourced): private folders for a
# JXInput run, waiting for a server to say "ready" and for the tmux pane of
# $session to show a line, and starting the server and the client (the
# desktop checks source it too); and the check's scratch folder with its
# watch and the checks' waits (tools/check_scratch.sh).
. "$(dirname "${BASH_SOURCE[0]}")/../../../tools/check_scratch.sh"

# Starts an X server on a display number nobody uses, its output in
# $1/xvfb.out, waits until it listens and exports DISPLAY; its pid is left
# in $xvfb for the caller to end. It runs detached (start_detached), so
# that the check's watch ends it, with its lock and socket in /tmp.
start_display() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  start_detached Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp > "$1/xvfb.out" 2>&1
  xvfb=$detached
  wait_until [ -e "/tmp/.X11-unix/X$n" ] || true
  [ -e "/tmp/.X11-unix/X$n" ] || { echo "Xvfb did not start" >&2; cat "$1/xvfb.out" >&2; exit 1; }
  export DISPLAY=":$n"
}

# Points tmux, HOME, the XDG folders and TMPDIR below the scratch folder $1,
# so that JXInput keeps its user data and cross-process objects apart.
private_folders() {
  export TMUX_TMPDIR=$1
  export HOME=$1/home XDG_DATA_HOME=$1/data XDG_CONFIG_HOME=$1/config XDG_RUNTIME_DIR=$1/run TMPDIR=$1/tmp
  mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$TMPDIR"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
}

# Waits until the server ($1: pid, $2: its output file) says "ready".
# The file must hold nothing of an earlier process when the server starts:
# `server > file &` empties it only in the new process, after the fork, so
# a wait that begins at once can read the last server's "ready" there. A
# caller that starts servers into one file again empties it first itself.
wait_ready() {
  wait_until ready_or_ended "$1" "$2" || { echo "server never became ready" >&2; return 1; }
  grep -q '^ready$' "$2" 2>/dev/null && return 0
  local status=0
  wait "$1" 2>/dev/null || status=$?
  echo "server ended early, with status $status" >&2
  cat "$2" >&2
  return 1
}
ready_or_ended() { grep -q '^ready$' "$2" 2>/dev/null || ! kill -0 "$1" 2>/dev/null; }

# Waits until the pane shows a line matching $1.
expect_screen() {
  wait_until screen_shows "$1" && return 0
  echo "screen never showed: $1" >&2
  tmux capture-pane -p -t "$session" >&2
  return 1
}
screen_shows() { tmux capture-pane -p -t "$session" | grep -q -- "$1"; }

# Starts the terminal client for the connection $1 in the tmux session
# $session, $2 columns wide; given $3, it waits $3 ms for each key's answer.
start_client() {
  tmux new-session -d -s "$session" -x "$2" -y 12 "${3:+JX_IMK_TIMEOUT_MS=$3 }$bin/JXTerminalClient $1"
}

# Types the keys given, waits for the pane to show them as the composition
# and clears it with Escape.
compose_and_clear() {
  tmux send-keys -t "$session" "$@"
  expect_screen "^composing:  $(printf %s "$@")\$"
  tmux send-keys -t "$session" Escape
  expect_screen '^composing: *$'
}

# Starts "$bin/JXInput" under the connection name $1 (its output in
# $scratch/server.out) and, once it is ready, the terminal client in the tmux
# session $session, $2 columns wide. When the script exits, both end and
# $scratch is removed.
start_jxinput_and_client() {
  "$bin/JXInput" "$1" > "$scratch/server.out" 2>&1 &
  server=$!
  trap stop_server_and_client EXIT
  wait_ready "$server" "$scratch/server.out"
  start_client "$1" "$2"
}

# Starts a bus daemon of the check's own ($bus: its pid) and the
# demonstration server "$bin/jx_imk_echo_server" with the arguments given,
# the connection name first ($server: its pid; its output in
# $scratch/server.out). When the script exits, the tmux session $session,
# the server and the bus end and $scratch is removed.
start_bus_and_echo_server() {
  start_forked_bus
  export DBUS_SESSION_BUS_ADDRESS=$bus_address
  "$bin/jx_imk_echo_server" "$@" > "$scratch/server.out" &
  server=$!
  trap stop_server_and_client EXIT
}

stop_server_and_client() {
  tmux kill-session -t "$session" 2>/dev/null || true
  # A check may have stopped the server or the bus.
  if [ -n "${bus:-}" ]; then kill -CONT "$bus" 2>/dev/null || true; fi
  kill -CONT "$server" 2>/dev/null || true
  kill -TERM "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  if [ -n "${bus:-}" ]; then kill "$bus" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
