#!/bin/bash
# Generates the default media a second time, into a folder of another name and
# depth (with a space in it), from another working folder and with another
# temporary folder, and compares every file byte for byte with the ones the
# build generated: two builds of the same source must give the same files.
#
#   generated_media_reproducible.sh MAKE_MEDIA BUILD_DIR
set -euo pipefail

make_media=${1:?usage: generated_media_reproducible.sh MAKE_MEDIA BUILD_DIR}
built=${2:?usage: generated_media_reproducible.sh MAKE_MEDIA BUILD_DIR}
again=$(mktemp -d "${TMPDIR:-/tmp}/brennok media again.XXXXXX")
trap 'rm -rf "$again"' EXIT
mkdir "$again/tmp"
out="$again/another build/program folder"
(cd "$again" && TMPDIR="$again/tmp" "$make_media" "$out")

compared=0 differ=0
while IFS= read -r -d '' file; do
  relative=${file#"$out/"}
  if ! cmp -s "$file" "$built/$relative"; then
    echo "differs from the build's: $relative" >&2
    differ=$((differ + 1))
  fi
  compared=$((compared + 1))
done < <(find "$out" -type f -print0)

echo "$compared files compared, $differ differ"
((compared > 0 && differ == 0))
