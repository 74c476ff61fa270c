#!/usr/bin/env bash
# Runs the terminal client inside tmux against a demonstration server that
# takes 0.3 s over each key (as an input method on a loaded machine may) and
# stops the server while letters are typed, then lets it go on when the
# client's wait for the first letters has ended up to 1 s before and the
# wait for the last ones is still running: every letter ends up either typed
# or composed, never both, never neither. Then a stop that never ends: the
# letters typed meanwhile are typed once each when the wait ends, and
# Ctrl-C still quits.
#   terminal_client_wait_check.sh <bin folder> <scratch folder>
set -euo pipefail
. "$(dirname "$0")/tmux_screen.sh"
bin=$1
watched_scratch "$2"
# The folders of tmux, the server and the client in the scratch folder:
# the server's socket goes with it, even when the server is killed.
private_folders "$scratch"
name=JXInput_wait_check_$$
session=jxwait$$
# The client waits 2 s for each key; the server may begin one until 1 s
# after it was sent.
wait_ms=2000

start_bus_and_echo_server "$name" --key-delay 300

# The text of the pane's line "$1:".
field() { tmux capture-pane -p -t "$session" | sed -n "s/^$1: *//p" | head -1; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Sleeps until the moment $1 (now_ms's clock), if it is still ahead.
sleep_until() {
  local left=$(($1 - $(now_ms)))
  if [ "$left" -gt 0 ]; then sleep "$(printf '%d.%03d' $((left / 1000)) $((left % 1000)))"; fi
}
session_ended() { ! tmux has-session -t "$session" 2>/dev/null; }
# Sets typed (what was committed after $before) and composed; true once
# they hold the last letter, z.
last_letter_shows() {
  typed=$(field committed)
  typed=${typed#"$before"}
  composed=$(field composing)
  [[ "$typed$composed" == *z* ]]
}
# Fails unless the letters of $1 are those of $2, each once, in any order.
same_letters() {
  [ "$(echo -n "$1" | fold -w1 | sort | tr -d '\n')" = "$(echo -n "$2" | fold -w1 | sort | tr -d '\n')" ]
}

wait_ready "$server" "$scratch/server.out"
start_client "$name" 200 "$wait_ms"
expect_screen '^committed:'
compose_and_clear q

# Each stop: 24 letters, 0.1 s apart; the server goes on 1 to 1.3 s after
# the first letter's wait ended (or once all are typed, on a machine too
# loaded to keep the pace), so the wait of about ten letters ended 0 to 1 s
# before, the deadline of the last ones is still ahead, and those in
# between lie between their deadline and the end of their wait. A last
# letter sent once the server runs shows when every earlier key is settled:
# the server answers keys in order, and the client types them in order.
letters=abcdefghijklmnopqrstuvwx
for stop in 1 2; do
  before=$(field committed)
  kill -STOP "$server"
  first=$(now_ms)
  i=0
  for letter in $(echo "$letters" | fold -w1); do
    sleep_until $((first + 100 * i))
    tmux send-keys -t "$session" "$letter"
    i=$((i + 1))
  done
  sleep_until $((first + wait_ms + 1000 + RANDOM % 300))
  kill -CONT "$server"
  tmux send-keys -t "$session" z
  wait_until last_letter_shows ||
    { echo "stop $stop: the last letter never showed" >&2; tmux capture-pane -p -t "$session" >&2; exit 1; }
  echo "stop $stop: typed '$typed', composing '$composed'"
  if ! same_letters "${typed/z/}${composed/z/}" "$letters"; then
    echo "stop $stop: a letter typed and composed, or lost" >&2
    exit 1
  fi
  tmux send-keys -t "$session" Escape
  expect_screen '^composing: *$'
done

# A stop that never ends: the letters are typed once each after the wait,
# and Ctrl-C quits the client.
before=$(field committed)
kill -STOP "$server"
tmux send-keys -t "$session" f o r
expect_screen "^committed:  .*for$"
sleep 0.5
[ "$(field committed)" = "${before}for" ] || { echo "keys typed more than once" >&2; tmux capture-pane -p -t "$session" >&2; exit 1; }
[ -z "$(field composing)" ] || { echo "keys composed while the server was stopped" >&2; exit 1; }
tmux send-keys -t "$session" C-c
if ! wait_until session_ended; then
  echo "Ctrl-C did not quit the client" >&2
  exit 1
fi
echo "terminal client wait check passed"
