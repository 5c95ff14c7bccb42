#!/usr/bin/env bash
# brennok --help and --version: they answer on standard output with status 0
# without opening a display or touching the settings; a wrong option ends
# with status 2 and points to --help.
# Usage: help_version_test.sh BRENNOK PROJECT_VERSION
set -u
brennok=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# run ARGUMENTS...: no display, a fresh home; sets status, out and err.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME HOME="$work/home" SDL_VIDEODRIVER=x11 \
    "$brennok" "$@" >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

# verdict NAME CONDITION_STATUS
verdict() {
  if [[ $2 != 0 ]]; then
    echo "FAIL $1: status $status, stdout: ${out:0:300}, stderr: ${err:0:300}"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

run --help
[[ $status == 0 && $out == "Usage: brennok [OPTION]..."* && $out == *"Exit status:"* && -z $err ]]
verdict "--help" $?
run --scale=2 --help
[[ $status == 0 && $out == "Usage: brennok"* ]]
verdict "--help after another option" $?
run --version
[[ $status == 0 && $out =~ ^brennok\ $version(-[0-9]+-g[0-9a-f]+|-g[0-9a-f]+)?(-dirty)?$ && -z $err ]]
verdict "--version names $version" $?
run --loud
[[ $status == 2 && -z $out && $err == *'unknown option "--loud"'* && $err == *"brennok --help"* ]]
verdict "a wrong option" $?
run --volume=101
[[ $status == 2 && $err == *"--volume takes a whole number from 0 to 100"* ]]
verdict "a wrong value after =" $?
[[ ! -e $work/home ]]
verdict "nothing kept by any of these" $?

exit $((failures > 0))
