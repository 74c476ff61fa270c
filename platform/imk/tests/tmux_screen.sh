# Shared by the terminal-client checks (sourced): waiting for a server to
# say "ready" and for the tmux pane of $session to show a line.

# Waits until the server ($1: pid, $2: its output file) says "ready".
wait_ready() {
  for _ in $(seq 1 300); do
    grep -q '^ready$' "$2" 2>/dev/null && return 0
    kill -0 "$1" 2>/dev/null || { echo "server ended early" >&2; cat "$2" >&2; return 1; }
    sleep 0.1
  done
  echo "server never became ready" >&2
  return 1
}

# Waits until the pane shows a line matching $1.
expect_screen() {
  for _ in $(seq 1 300); do
    if tmux capture-pane -p -t "$session" | grep -q -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "screen never showed: $1" >&2
  tmux capture-pane -p -t "$session" >&2
  return 1
}
