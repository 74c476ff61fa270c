#!/usr/bin/env bash
# Builds the project (Release, with the system data) and runs its main job.
# Until the input method runs, the main job is the engine driver
# ConvertTestor: type pinyin, one composition per line, and it prints the
# first page of candidates. Piped input (or --timing/--prepare) speaks the
# evaluation protocol instead: one top sentence per input line.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"
exec build/bin/ConvertTestor "$@"
