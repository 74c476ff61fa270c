#!/usr/bin/env bash
# Runs tools/run.sh in tmux as a person does, over the build tree given,
# with folders of the check's own standing for the user's:
#  1. beside a JXInput that serves the session (idle, with a dictionary
#     that holds a learned word), a run that learns a word leaves
#     everything under the user's home folder (data, configuration and
#     cache below it) and runtime folder as it was (names, modes, sizes,
#     times and contents), leaves nothing in the temporary folder, and
#     says below the client's last screen where the JXInput it ran keeps
#     its folders;
#  2. a second such run has the word the first learned, while the serving
#     JXInput learns a word through a client of its own;
#  3. with the serving JXInput ended, a run has the words that one learned,
#     says nothing of another JXInput, and learns one into the user's
#     folder, which the next run has.
# run.sh runs from a copy of the source tree's layout whose build/bin is the
# build tree's; a stand-in for cmake there builds nothing.
#   jxinput_run_script_check.sh <build folder> <scratch folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../../platform/imk/tests/tmux_screen.sh"
watched_scratch "$2"
on_own_session_bus "$@"
build=$(cd "$1" && pwd)
bin=$build/bin
# The user's folders are the usual ones: data, configuration and cache
# below the home folder, and a runtime folder of the session.
private_folders "$scratch"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
session=jxrun$$
server=
pane=

fail() {
  echo "FAIL: $1" >&2
  [ -z "$pane" ] || tmux capture-pane -p -J -t "$session" >&2 || true
  exit 1
}

# Whether the processes of run.sh's pane have ended.
pane_ended() { ! pgrep -s "$pane" > /dev/null; }

# The tmux sessions end, and the processes of run.sh's pane with them; the
# serving JXInput ends.
cleanup() {
  tmux kill-session -t "${session}s" 2>/dev/null || true
  tmux kill-session -t "$session" 2>/dev/null || true
  if [ -n "$pane" ]; then
    wait_until pane_ended || true
    for p in $(pgrep -s "$pane"); do kill -KILL "$p" 2>/dev/null || true; done
  fi
  if [ -n "$server" ]; then
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

tree=$scratch/tree
mkdir -p "$tree/tools" "$tree/build" "$scratch/stand-in"
ln -s "$here/../../../tools/run.sh" "$tree/tools/run.sh"
ln -s "$bin" "$tree/build/bin"
: > "$tree/build/build.ninja"
printf 'CMAKE_BUILD_TYPE:STRING=Release\nCMAKE_GENERATOR:INTERNAL=Ninja\n' > "$tree/build/CMakeCache.txt"
cat > "$scratch/stand-in/cmake" << 'EOF'
#!/bin/sh
[ "$1" = --build ] && exit 0
echo "cmake asked for more than a build: $*" >&2
exit 1
EOF
chmod +x "$scratch/stand-in/cmake"
export PATH=$scratch/stand-in:$PATH

# Starts tools/run.sh in the tmux session $session (from the home folder)
# and waits for the client's screen; the pane says when run.sh has ended,
# and with what status, and stays.
start_run() {
  tmux new-session -d -s "$session" -x 200 -y 30 -c "$HOME" \
    "'$tree/tools/run.sh'; echo \"run.sh ended with \$?\"; exec cat"
  pane=$(tmux display-message -p -t "$session" '#{pane_pid}')
  expect_screen '^committed:'
}

# Quits the client with Ctrl-C and waits for run.sh to end well.
end_run() {
  tmux send-keys -t "$session" C-c
  expect_screen '^run.sh ended with' || fail "run.sh did not end"
  expect_screen '^run.sh ended with 0$' || fail "run.sh failed"
}

# What the pane shows below the client's last screen, wrapped lines joined.
said_after_client() {
  tmux capture-pane -p -J -t "$session" | sed '1,/^candidates:/d'
}

close_pane() {
  tmux kill-session -t "$session"
  pane=
}

# Chooses the second candidate of the pinyin $1, sees it committed and then
# first when $1 is typed again; sets `learned` to it.
learn() {
  tmux send-keys -t "$session" -l "$1"
  expect_screen '^candidates: \[1\.[^]]*\] 2\.'
  learned=$(tmux capture-pane -p -t "$session" | sed -n 's/^candidates: \[1\.[^]]*\] 2\.\([^ ]*\) .*/\1/p')
  [ -n "$learned" ] || fail "no second candidate for $1"
  tmux send-keys -t "$session" 2
  expect_screen "^committed:  .*$learned\$"
  recall "$1" "$learned"
}

# The pinyin $1 shows $2 first; cleared again.
recall() {
  tmux send-keys -t "$session" -l "$1"
  expect_screen '^candidates: \[1\.' || fail "no candidates for $1"
  expect_screen "^candidates: \[1\.$2\]" || fail "$1 does not show $2 first"
  tmux send-keys -t "$session" Escape
  expect_screen '^composing: *$'
}

# Every entry of the user's folders (the folders included) and in the
# temporary folder: kind, mode, size, modification time and, for a file,
# its contents' hash.
user_folders() {
  {
    find "$HOME" "$XDG_RUNTIME_DIR" -printf '%p %y %m %s %T@\n'
    find "$TMPDIR" -mindepth 1 -printf '%p %y %m %s %T@\n'
    find "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" -type f -exec md5sum {} +
  } | sort
}

# The user's dictionary holds a learned word: a JXInput on the default
# connection learns it and saves it as it ends. The one that then serves
# the session is idle: it writes nothing until it learns again.
serve() {
  : > "$scratch/serving.out"
  "$bin/JXInput" >> "$scratch/serving.out" 2>&1 &
  server=$!
  wait_ready "$server" "$scratch/serving.out"
}
serve
tmux new-session -d -s "$session" -x 200 -y 12 "$bin/JXTerminalClient"
pane=$(tmux display-message -p -t "$session" '#{pane_pid}')
expect_screen '^committed:'
learn gongzuo
saved_word=$learned
close_pane
end_server() {
  kill -TERM "$server"
  wait "$server" || fail "the serving JXInput did not end well"
  server=
}
end_server
serve

# 1.
user_folders > "$scratch/before"
start_run
learn zhongwen
trial_word=$learned
end_run
said=$(said_after_client)
[[ $said == *"$tree/build/trial-user/"* ]] ||
  fail "below the client's screen, run.sh does not say where the JXInput it ran keeps its folders"
close_pane
user_folders > "$scratch/after"
diff "$scratch/before" "$scratch/after" >&2 || fail "a run beside the serving JXInput changed the user's folders"

# 2. The serving JXInput's client runs in a tmux session of its own.
start_run
tmux new-session -d -s "${session}s" -x 200 -y 12 "$bin/JXTerminalClient"
session=${session}s expect_screen '^committed:'
session=${session}s learn xuexi
serving_word=$learned
tmux kill-session -t "${session}s"
recall zhongwen "$trial_word"
end_run
close_pane

# 3.
end_server
start_run
recall gongzuo "$saved_word"
recall xuexi "$serving_word"
learn shuru
own_word=$learned
end_run
said=$(said_after_client)
[[ $said != *JXInput* ]] || fail "run.sh speaks of another JXInput when none served"
close_pane
start_run
recall shuru "$own_word"
end_run
close_pane
echo "run.sh check passed"
