#!/usr/bin/env bash
# Configures and builds the project in a folder.
# Usage: scripts/build.sh BUILD_DIR [cmake options...]
# BRENNOK_JOBS sets the number of parallel compile jobs (2 unless set);
# BRENNOK_TARGETS the targets to build (space-separated; all unless set).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$1
shift
# A new build folder uses Ninja, which keeps both cores busy across targets;
# a folder configured earlier keeps its own generator.
generator=()
if [[ ! -f "$build_dir/CMakeCache.txt" ]] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake -S "$source_dir" -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
targets=()
for target in ${BRENNOK_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build_dir" -j"${BRENNOK_JOBS:-2}" "${targets[@]}"
