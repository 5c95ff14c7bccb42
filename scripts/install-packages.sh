#!/usr/bin/env bash
# Installs with apt-get, as root or through sudo, every package that is
# missing of scripts/packages.txt (what the game's build needs) and, with
# --tests, of scripts/test-packages.txt (what the test suite needs). Says
# which packages and which command before it runs it; does nothing when all
# are installed.
# Usage: scripts/install-packages.sh [--tests]
set -euo pipefail

lists=("$(dirname "$0")/packages.txt")
case "${1:-}" in
  --tests) lists+=("$(dirname "$0")/test-packages.txt") ;;
  "") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac
wanted=()
while read -r package _; do
  [[ -z "$package" || "$package" == \#* ]] && continue
  wanted+=("$package")
done < <(cat "${lists[@]}")
# One query for all of them: reading the package database once takes a
# moment, and on a loaded machine forty moments took half a minute.
declare -A installed=()
while read -r package status; do
  [[ "$status" == "install ok installed" ]] && installed[$package]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for package in "${wanted[@]}"; do
  [[ -n "${installed[$package]:-}" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  echo "All packages are installed."
  exit 0
fi

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "Run as root or install sudo: missing ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
install=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}")
echo "Missing packages (${#missing[@]}): ${missing[*]}"
echo "Running: ${as_root[*]}${as_root[*]:+ }apt-get update -q"
echo "Running: ${install[*]}"
"${as_root[@]}" apt-get update -q
"${install[@]}"
