#!/usr/bin/env bash
# The kill loop of the tests (JXInputKillLoopTest) with more kills: kills
# JXInput with SIGKILL at random moments while a client chooses candidates
# at a person's pace, restarts it each time, and prints how many learned
# words were lost (by how long before the kill they were chosen) and how
# many starts failed. The test command runs 20 kills; 200 take about a
# quarter of an hour.
#   jxinput_kill_loop.sh <build folder> [kills, default 200]
set -euo pipefail
build=${1:?build folder}
export JX_KILLS=${2:-200}
# A session bus of its own unless one is already there.
if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
  exec dbus-run-session -- "$0" "$@"
fi
exec "$build/tests/jxinput_killloop_tests" --gtest_filter='JXInputKillLoopTest.LearnedWordsSurviveRandomKills'
