#!/usr/bin/env bash
# Kills JXInput with SIGKILL at random moments while a client types and
# chooses candidates, restarts it each time, and prints how many learned
# words were lost (by how long before the kill they were learned) and how
# many starts failed. Takes about 20 minutes for 200 kills; not part of the
# normal test run.
#   jxinput_kill_loop.sh <build folder> [kills, default 200]
set -euo pipefail
build=${1:?build folder}
export JX_KILLS=${2:-200}
# A session bus of its own unless one is already there.
if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
  exec dbus-run-session -- "$0" "$@"
fi
exec "$build/tests/jxinput_tests" --gtest_also_run_disabled_tests \
  --gtest_filter='JXInputKillLoopTest.DISABLED_LearnedWordsSurviveRandomKills'
