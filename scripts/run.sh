#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BRENNOK_BUILD_ROOT:-$root/build}/release

"$root/scripts/install-packages.sh"
"$root/scripts/build.sh" "$build_dir" --log-level=WARNING
game=$(find "$build_dir" -type f -name brennok -perm -u+x -print -quit)
if [[ -z "$game" ]]; then
  echo "The build made no brennok executable." >&2
  exit 1
fi
# The game plays its sounds from the current directory and its folder.
cd "$(dirname "$game")"
exec "$game"
