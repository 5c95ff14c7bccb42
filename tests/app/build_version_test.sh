#!/usr/bin/env bash
# app/BuildVersion.cmake: the version it writes outside a checkout, in a
# fresh checkout and with changes not committed, and that it leaves the
# header alone when the version did not change.
# Usage: build_version_test.sh BUILD_VERSION_CMAKE
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check NAME SOURCE_DIR WANTED_VERSION
check() {
  cmake -DGIT="$(command -v git)" -DSOURCE_DIR="$2" -DOUTPUT="$work/version.h" -P "$script"
  local got
  got=$(cat "$work/version.h")
  if [[ $got != "#define BRENNOK_BUILD_VERSION \"$3\"" ]]; then
    echo "FAIL $1: $got"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

mkdir "$work/plain" "$work/checkout"
check "outside a checkout" "$work/plain" unknown
git -C "$work/checkout" init -q
echo one >"$work/checkout/file"
git -C "$work/checkout" add file
git -C "$work/checkout" -c user.name=t -c user.email=t@t commit -qm one
commit=$(git -C "$work/checkout" rev-parse --short HEAD)
check "a checkout" "$work/checkout" "$commit"
touch -d '2000-01-01' "$work/version.h"
check "the same version again" "$work/checkout" "$commit"
[[ $(stat -c %Y "$work/version.h") == $(date -d '2000-01-01' +%s) ]] ||
  { echo "FAIL the same version again: the header was written"; failures=$((failures + 1)); }
mkdir "$work/checkout/sub"
check "a folder inside a checkout" "$work/checkout/sub" unknown
echo two >"$work/checkout/file"
check "changes not committed" "$work/checkout" "$commit-dirty"

exit $((failures > 0))
