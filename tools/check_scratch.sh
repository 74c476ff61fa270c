# A script check's scratch folder, made and removed by a watch that outlives
# the check (sourced by the checks): however the check ends (a failure, its
# CTest timeout, a kill), nothing of it stays. CTest's timeout ends the
# processes below the check by their parent, with SIGKILL; what made itself
# a daemon (dbus-daemon --fork, the tmux server, a program started with
# start_detached) is no longer below it and runs on, perhaps stopped by the
# check. So the watch, forked off with setsid (neither the timeout nor a
# terminal's signals reach it), makes the folder itself and says where, so
# that there is no moment in which the folder stands and nothing would
# remove it; once the check's process has ended it ends every process that
# carries the check's mark in the environment it started with (TERM, CONT
# for one the check stopped, KILL for one still there five seconds later),
# removes the lock and socket an X server it ended left in /tmp, and
# removes the folder.
#
# The mark is JX_CHECK_MARK=<the scratch folder>: every program the check
# starts after watched_scratch carries it, and every one those start. A
# check that runs itself again on a bus of its own (on_own_session_bus)
# keeps its process and so its watch: run again, it finds its folder in the
# mark.
#
# It also holds the checks' waits (wait_until), and the start of a program
# out of the check's process tree (start_detached): a check that sources
# this file alone has all it calls.

# How a watch ends the processes that carry a mark (jx_end_marked), the
# rule the test programs' watches follow too: defined here for the checks,
# and read into the watch, which runs on after the check has ended.
jx_marked_processes=$(cat "$(dirname "${BASH_SOURCE[0]}")/marked_processes.sh")
eval "$jx_marked_processes"

# The watch: its arguments are the check's pid and the folder to make the
# scratch folder in.
jx_check_watch="$jx_marked_processes"'
trap "" INT TERM HUP PIPE
check=$1
started=$(jx_since "$check")
[ -n "$started" ] || exit 1
dir=$(mktemp -d -p "$2") || exit 1
echo "$dir"
exec > /dev/null 2>&1 < /dev/null
while [ "$(jx_since "$check")" = "$started" ]; do sleep 0.2; done
# The processes it ended, as pid:start time.
ended=$(jx_end_marked "JX_CHECK_MARK=$dir")
# An X server ended by KILL leaves its lock, which names it, and its socket.
for lock in /tmp/.X*-lock; do
  owner=$(tr -dc 0-9 < "$lock" 2> /dev/null) || continue
  case " $(echo $ended) " in *" $owner:"*) ;; *) continue ;; esac
  [ ! -d "/proc/$owner" ] || continue
  n=${lock#/tmp/.X}
  n=${n%-lock}
  rm -f -- "/tmp/.X11-unix/X$n" "$lock"
done
rm -rf -- "$dir"'

# Sets scratch to the check's scratch folder, made in $1 by a watch, and
# marks the programs the check starts from here on.
watched_scratch() {
  if [ -n "${JX_CHECK_MARK:-}" ] && [ -d "$JX_CHECK_MARK" ]; then
    scratch=$JX_CHECK_MARK
    return 0
  fi
  scratch=$(setsid --fork sh -c "$jx_check_watch" jxcheck-watch "$$" "$(cd "$1" && pwd)")
  [ -n "$scratch" ] || {
    echo "cannot make the check's scratch folder in $1" >&2
    exit 1
  }
  export JX_CHECK_MARK=$scratch
}

# How long a check waits for what the programs promise: a bound on how slow
# a loaded machine may make them, never a measure of their speed. Each wait
# ends as soon as its condition holds. (The checks' CTest timeouts lie well
# above it.)
wait_s=120

# Runs the command given every 0.05 s until it succeeds; fails when it has
# not within $wait_s seconds on the clock.
wait_until() {
  local end=$((SECONDS + wait_s))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}

# Starts the command given out of the check's process tree, in a session of
# its own, its parent the system's, and sets detached to its pid: CTest's
# timeout does not reach it, the watch ends it with TERM. For an X server,
# which ended by KILL leaves its lock and socket in /tmp. The caller's
# redirections apply to it.
start_detached() {
  local pidfile
  pidfile=$(mktemp -u -p "$scratch" detached.XXXXXX)
  setsid --fork sh -c 'echo $$ > "$1.new" && mv "$1.new" "$1" && shift && exec "$@"' jxcheck-detached "$pidfile" "$@"
  wait_until [ -s "$pidfile" ] || true
  detached=$(cat "$pidfile" 2> /dev/null) && is_pid "$detached" || {
    echo "cannot start $1" >&2
    exit 1
  }
  rm -f "$pidfile"
}

# Whether $1 is a process id the check may signal or wait for: a number
# above 1 (kill takes 0 and -1 for groups, -1 for every process it may
# signal).
is_pid() { [[ $1 =~ ^[1-9][0-9]*$ ]] && [ "$1" -gt 1 ]; }

# Starts a session bus daemon that makes itself a daemon (--fork), with the
# further arguments given; sets bus to its pid, checked before the check
# signals it, and bus_address to its address. The watch ends it however
# the check ends.
start_forked_bus() {
  dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 "$@" > "$scratch/bus"
  bus_address=$(sed -n 1p "$scratch/bus")
  bus=$(sed -n 2p "$scratch/bus")
  is_pid "$bus" && [ -n "$bus_address" ] || {
    echo "the bus daemon gave no address and pid: $(cat "$scratch/bus")" >&2
    exit 1
  }
}

# Sets session_bus_config to the arguments of dbus-daemon or
# dbus-run-session that give a bus the system's session bus configuration
# but for where it listens: in the folder $1, where the configuration is
# written too (session.conf). A bus killed, as CTest's timeout kills the
# processes below a test, leaves its socket where it listened; in a folder
# that goes however the run ends, nothing of it stays. The folder's path
# goes into the bus's address escaped as D-Bus escapes a value (which the
# configuration's XML and sed take as it is); one too long for the
# socket's path (the kernel takes 107 bytes, and the bus adds
# /dbus-XXXXXXXXXX) is refused. A system with no session.conf gives no
# arguments: its bus listens where its own configuration says.
session_bus_config() {
  local LC_ALL=C session dir=$1 escaped
  session_bus_config=()
  if [ $((${#dir} + 16)) -gt 107 ]; then
    echo "the bus cannot listen in $dir: its path is too long for a socket" >&2
    return 1
  fi
  escaped=$(bus_address_escape "$dir")
  for session in /usr/share/dbus-1/session.conf /etc/dbus-1/session.conf; do
    [ -f "$session" ] || continue
    sed -e "s|<listen>[^<]*</listen>|<listen>unix:dir=$escaped</listen>|" \
      -e "s|<includedir>session.d</includedir>|<includedir>$(dirname "$session")/session.d</includedir>|" \
      "$session" > "$dir/session.conf" || return 1
    session_bus_config=(--config-file="$dir/session.conf")
    return 0
  done
}

# $1 escaped for a D-Bus address: every byte but [-0-9A-Za-z_/.] as %XX
# (with LC_ALL=C, as session_bus_config runs it, a character of several
# bytes is escaped byte by byte).
bus_address_escape() {
  local i c out=
  for ((i = 0; i < ${#1}; i++)); do
    c=${1:i:1}
    case $c in
      [-0-9A-Za-z_/.]) out+=$c ;;
      *) out+=$(printf '%%%02X' "'$c") ;;
    esac
  done
  printf '%s' "$out"
}

# Runs the check again ($0 with the arguments given) on a session bus of
# its own, which listens in the scratch folder (session_bus_config): CTest's
# timeout kills that bus with the check, and the watch removes its socket
# with the folder. Returns at once in the check run so. Where the scratch
# folder's path is too long for a socket (a build folder of a long path),
# the bus listens where the system's configuration says, as a bus of
# dbus-run-session does: the check still runs.
on_own_session_bus() {
  [ "${JX_CHECK_OWN_BUS:-}" = "$scratch" ] && return 0
  session_bus_config "$scratch" || session_bus_config=()
  JX_CHECK_OWN_BUS=$scratch exec dbus-run-session "${session_bus_config[@]}" -- "$0" "$@"
}
