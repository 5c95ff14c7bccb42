#!/usr/bin/env bash
# Installs what the game's build needs and is missing, builds the game alone
# (the brennok program and its media, no tests, tools or benchmarks) and
# starts it. Arguments are passed to the game; it runs in the current folder,
# so a file named on its command line is the player's.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BRENNOK_BUILD_ROOT:-$root/build}/release

"$root/scripts/install-packages.sh"
# A build folder configured with the tests keeps them (scripts/test.sh uses
# the same folder); only the brennok target is built here either way.
testing=()
[[ -f "$build_dir/CMakeCache.txt" ]] || testing=(-DBUILD_TESTING=OFF)
BRENNOK_TARGETS=brennok "$root/scripts/build.sh" "$build_dir" --log-level=WARNING "${testing[@]}"
exec "$build_dir/brennok" "$@"
