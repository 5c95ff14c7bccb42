#!/usr/bin/env bash
# game/BuildVersion.cmake: the version it writes outside a checkout, in a
# checkout before and after a release tag, with changes not committed, and
# with the packager's override; and that it leaves the header alone when the
# version did not change.
# Usage: build_version_test.sh BUILD_VERSION_CMAKE
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check NAME SOURCE_DIR WANTED_VERSION [OVERRIDE]
check() {
  cmake -DGIT="$(command -v git)" -DSOURCE_DIR="$2" -DPROJECT_VERSION=1.2.0 -DOVERRIDE="${4:-}" \
    -DOUTPUT="$work/version.h" -P "$script"
  local got
  got=$(cat "$work/version.h")
  if [[ $got != "#define BRENNOK_BUILD_VERSION \"$3\"" ]]; then
    echo "FAIL $1: $got"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

commit() {
  echo "$1" >"$work/checkout/file"
  git -C "$work/checkout" add file
  git -C "$work/checkout" -c user.name=t -c user.email=t@t commit -qm "$1"
  git -C "$work/checkout" rev-parse --short HEAD
}

mkdir "$work/plain" "$work/checkout"
check "outside a checkout: the project's version" "$work/plain" 1.2.0
check "the packager's override" "$work/plain" 1.2.0+ds1 1.2.0+ds1
git -C "$work/checkout" init -q
first=$(commit one)
check "a checkout without a release tag" "$work/checkout" "1.2.0-g$first"
touch -d '2000-01-01' "$work/version.h"
check "the same version again" "$work/checkout" "1.2.0-g$first"
[[ $(stat -c %Y "$work/version.h") == $(date -d '2000-01-01' +%s) ]] ||
  { echo "FAIL the same version again: the header was written"; failures=$((failures + 1)); }
git -C "$work/checkout" -c user.name=t -c user.email=t@t tag -a v1.2.0 -m "release"
git -C "$work/checkout" -c user.name=t -c user.email=t@t tag -a other-name -m "not a release"
check "the release's commit" "$work/checkout" 1.2.0
second=$(commit two)
check "a commit after the release" "$work/checkout" "1.2.0-1-g$second"
mkdir "$work/checkout/sub"
check "a folder inside a checkout" "$work/checkout/sub" 1.2.0
echo three >"$work/checkout/file"
check "changes not committed" "$work/checkout" "1.2.0-1-g$second-dirty"
check "the override wins over git" "$work/checkout" 7 7

exit $((failures > 0))
