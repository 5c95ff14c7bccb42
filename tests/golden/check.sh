#!/usr/bin/env bash
# Runs one simulator script and compares its output byte for byte with the
# recorded one.
# Usage: check.sh BRENNOK_SIM SCRIPT EXPECTED [--trace]
set -euo pipefail
sim=$1 script=$2 expected=$3
shift 3
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
"$sim" "$@" "$script" > "$actual"
if ! cmp -s "$actual" "$expected"; then
  echo "output of $script differs from $expected:"
  diff "$expected" "$actual" | head -20
  exit 1
fi
