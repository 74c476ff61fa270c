#!/usr/bin/env bash
# Runs the terminal client inside tmux against the demonstration server and
# checks that typed keys reach the server and its answers reach the screen:
# a lone Escape is taken after a moment, Page Up and Page Down type nothing,
# when the server goes away the client says so once, types the keys in
# order and takes the server back when it returns; and keys the client gave
# up on while the server was stopped are typed once, never composed too.
#   terminal_client_check.sh <bin folder> <scratch folder>
set -euo pipefail
. "$(dirname "$0")/tmux_screen.sh"
bin=$1
watched_scratch "$2"
# The folders of tmux, the server and the client in the scratch folder:
# the server's socket goes with it, even when the server is killed.
private_folders "$scratch"
name=JXInput_term_check_$$
session=jxterm$$

# A bus daemon of the check's own: it is stopped below, to show that the
# keys travel on the client's direct connection to the server and not
# through the bus.
start_bus_and_echo_server "$name"

# While the bus routes nothing, keys are still composed and cleared.
keys_while_the_bus_is_stopped() {
  kill -STOP "$bus"
  compose_and_clear n i
  kill -CONT "$bus"
}

# The server says "ready" once its name is on the bus; under a loaded
# machine or a sanitizer build that can take seconds.
wait_ready "$server" "$scratch/server.out"
# A key the server has not answered within 3 s is typed as it is.
start_client "$name" 100 3000
expect_screen '^committed:'
tmux send-keys -t "$session" n i
expect_screen '^composing:  ni$'
expect_screen '^candidates: \[1\.NI\] 2\.\[ni\]'
tmux send-keys -t "$session" 2
expect_screen '^committed:  \[ni\]$'
tmux send-keys -t "$session" h a o C-t
expect_screen '^committed:  \[ni\]hao$'
tmux send-keys -t "$session" x y
expect_screen '^committed:  \[ni\]haoxy$'
# Escape with nothing after it clears the composition on its own.
tmux send-keys -t "$session" C-t n i
expect_screen '^composing:  ni$'
tmux send-keys -t "$session" Escape
expect_screen '^composing: *$'
tmux send-keys -t "$session" n i BSpace Enter
expect_screen '^committed:  \[ni\]haoxyn$'
tmux send-keys -t "$session" PageUp PageDown Up Home End 3
expect_screen '^committed:  \[ni\]haoxyn3$'
keys_while_the_bus_is_stopped

# The server goes away: one notice, the keys in order as they are.
kill "$server"
wait "$server" 2>/dev/null || true
tmux send-keys -t "$session" a b c d e f g
expect_screen 'input method not running$'
expect_screen '^committed:  \[ni\]haoxyn3abcdefg$'
tmux send-keys -t "$session" BSpace
expect_screen '^committed:  \[ni\]haoxyn3abcdef$'
# It comes back under the same name: typing composes again.
"$bin/jx_imk_echo_server" "$name" > "$scratch/server2.out" &
server=$!
wait_ready "$server" "$scratch/server2.out"
expect_screen '^JXInput terminal client  (Ctrl-T: Shift tap, Ctrl-C: quit)$'
tmux send-keys -t "$session" h i
expect_screen '^composing:  hi$'
tmux send-keys -t "$session" 1
expect_screen '^committed:  \[ni\]haoxyn3abcdefHI$'
# The restarted server's direct connection.
keys_while_the_bus_is_stopped
# The document: two Shift+Left select "HI" (shown in reverse video, so the
# plain capture still reads the text), a typed "x" replaces them.
tmux send-keys -t "$session" C-t
tmux send-keys -t "$session" S-Left S-Left
tmux send-keys -t "$session" x
expect_screen '^committed:  \[ni\]haoxyn3abcdefx$'
# The server stopped past the client's wait: the keys sent meanwhile are
# typed as they are once the client gives up, the resumed server leaves
# them alone, and the next keys compose.
tmux send-keys -t "$session" C-t q
expect_screen '^composing:  q$'
tmux send-keys -t "$session" Escape
expect_screen '^composing: *$'
kill -STOP "$server"
tmux send-keys -t "$session" a b
expect_screen '^committed:  \[ni\]haoxyn3abcdefxab$'
kill -CONT "$server"
tmux send-keys -t "$session" h i
expect_screen '^composing:  hi$'
tmux send-keys -t "$session" 1
expect_screen '^committed:  \[ni\]haoxyn3abcdefxabHI$'
tmux send-keys -t "$session" C-c
echo "terminal client check passed"
