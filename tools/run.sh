#!/usr/bin/env bash
# Builds the project (Release) and runs its main job. Until the input method
# and the engine driver run, the main job is the engine base's benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/bench/base_bench ]; then
  exec build/bench/base_bench "$@"
fi
echo "nothing to run yet: the engine base is built in build/" >&2
