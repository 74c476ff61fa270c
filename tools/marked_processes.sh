# How a watch ends what a run left running: the processes whose environment
# at their start carries the run's mark. Both watches run these functions:
# the script checks' (tools/check_scratch.sh reads this file into its watch)
# and the test programs' (the build puts this file into them as a string,
# engine/testsupport). Plain sh, its names starting with jx_, since it runs
# in the watches' sh beside their own variables.
#
# A process is found as pid:start time and signalled only while it is still
# that process: one that ends after it was found frees its pid, which the
# system may give to any other process at once (the pids wrap within
# minutes on a busy machine), so the start time is read again just before
# each signal. Pid 1 and below are never signalled (kill takes 0 and -1 for
# a process group and for every process).

# The start time of process $1 (clock ticks since boot); nothing when there
# is none.
jx_since() {
  jx_stat=$(cat "/proc/$1/stat" 2> /dev/null) || return 0
  # The fields after the name, which may hold anything, ") " too.
  jx_stat=${jx_stat##*) }
  # shellcheck disable=SC2086 # split into its fields
  set -- $jx_stat
  echo "${20:-}"
}

# The processes whose environment at their start holds $1 (NAME=value),
# each as pid:start time. A process is listed only when its start time is
# the same before and after its environment is read, so that the start
# time is that of the process that carries the mark. A test program's watch
# (jxtest-watch) ends what its program started and removes its folders by
# itself: it is left to do so.
jx_marked() {
  for jx_file in $(grep -lsxzF -- "$1" /proc/[0-9]*/environ); do
    jx_pid=${jx_file#/proc/}
    jx_pid=${jx_pid%/environ}
    [ "$jx_pid" -gt 1 ] || continue
    jx_start=$(jx_since "$jx_pid")
    [ -n "$jx_start" ] || continue
    grep -qsxzF -- "$1" "/proc/$jx_pid/environ" || continue
    ! grep -qsxzF jxtest-watch "/proc/$jx_pid/cmdline" || continue
    [ "$(jx_since "$jx_pid")" = "$jx_start" ] && echo "$jx_pid:$jx_start"
  done
  return 0
}

# Sends the signal $1 to each process given after it as pid:start time
# that is still that process.
jx_signal() {
  jx_sig=$1
  shift
  for jx_each in "$@"; do
    case $jx_each in [1-9]*:[0-9]*) ;; *) continue ;; esac
    jx_pid=${jx_each%%:*}
    jx_start=${jx_each#*:}
    case $jx_pid$jx_start in *[!0-9]*) continue ;; esac
    [ "$jx_pid" -gt 1 ] || continue
    [ "$(jx_since "$jx_pid")" = "$jx_start" ] && kill -s "$jx_sig" "$jx_pid" 2> /dev/null
  done
  return 0
}

# Ends the processes that carry the mark $1: TERM, CONT for one that was
# stopped, and KILL for one still there five seconds later. Prints each
# process it signalled, as pid:start time.
jx_end_marked() {
  jx_found=$(jx_marked "$1")
  [ -n "$jx_found" ] || return 0
  echo "$jx_found"
  # shellcheck disable=SC2086 # one argument per process
  jx_signal TERM $jx_found
  # shellcheck disable=SC2086
  jx_signal CONT $jx_found
  jx_tries=0
  while [ -n "$jx_found" ] && [ $jx_tries -lt 50 ]; do
    sleep 0.1
    jx_found=$(jx_marked "$1")
    jx_tries=$((jx_tries + 1))
  done
  [ -n "$jx_found" ] || return 0
  echo "$jx_found"
  # shellcheck disable=SC2086
  jx_signal KILL $jx_found
  # What KILL ended has gone before the caller removes what it left.
  sleep 0.2
}
