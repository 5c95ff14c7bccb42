#!/usr/bin/env bash
# The brennok-sim executable: where its script comes from, and the exit
# status and message for each way that can fail.
# Usage: command_line_test.sh BRENNOK_SIM
set -u
sim=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect NAME STATUS STDERR_PATTERN COMMAND...   (stdin from $work/stdin; an
# empty pattern wants nothing on standard error)
expect() {
  local name=$1 status=$2 pattern=$3
  shift 3
  "$@" <"$work/stdin" >"$work/out" 2>"$work/err"
  local got=$?
  local stderr_ok=1
  if [[ -z $pattern ]]; then [[ -s $work/err ]] && stderr_ok=0; else grep -qE -- "$pattern" "$work/err" || stderr_ok=0; fi
  if [[ $got != "$status" || $stderr_ok == 0 ]]; then
    echo "FAIL $name: status $got (want $status), stderr: $(head -c 300 "$work/err")"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

printf 'start battle\ndump\n' >"$work/good"
printf 'start battle\nwait 1000\nexpect BattleClock -3\n' >"$work/good-replay"
: >"$work/empty"
: >"$work/stdin"

expect "no script" 1 '^usage: brennok-sim' "$sim"
expect "two scripts" 1 '^usage: brennok-sim' "$sim" "$work/good" "$work/good"
expect "missing file" 1 "^brennok-sim: cannot read $work/missing: No such file or directory\$" "$sim" "$work/missing"
expect "a folder" 1 "^brennok-sim: cannot read $work: a folder, not a regular file\$" "$sim" "$work"
expect "unknown option" 1 '^usage: brennok-sim' "$sim" --fast "$work/good"
expect "replay without a file" 1 '^usage: brennok-sim' "$sim" --replay
expect "replay and a script" 1 '^usage: brennok-sim' "$sim" --replay "$work/good" "$work/good"
expect "missing snap folder" 1 "^brennok-sim: cannot use the snap folder $work/none: No such file or directory\$" \
  "$sim" --snap-dir "$work/none" "$work/good"
expect "a device" 1 '^brennok-sim: cannot read /dev/zero: a character device, not a regular file$' "$sim" /dev/zero
ln -s /dev/zero "$work/stdin.zero"
expect "endless line on standard input" 2 '^line 1: the line is longer than 16384 characters$' \
  bash -c '"$0" - <"$1"' "$sim" "$work/stdin.zero"
expect "empty file" 2 "^line 1: the script ends before 'start battle' or 'start intro'\$" "$sim" "$work/empty"
expect "good file" 0 '' "$sim" "$work/good"
[[ $(grep -c '"state"' "$work/out") == 1 ]] || { echo "FAIL good file: no dump"; failures=$((failures + 1)); }
expect "good replay" 0 '' "$sim" --trace --replay "$work/good-replay"
grep -q '"handler":"Form5.Timer7_Timer"' "$work/out" || { echo "FAIL good replay: it did not run"; failures=$((failures + 1)); }
cp "$work/good" "$work/stdin"
expect "standard input" 0 '' "$sim" --trace -
grep -q '"handler":"Form5.Form_Load"' "$work/out" || { echo "FAIL standard input: no trace"; failures=$((failures + 1)); }

# A drift: exit status 3, the message after the output of the lines before it.
printf '# build other\nstart battle\ndump\nexpect PlayerX 1\ndump\n' >"$work/drifts"
expect "drift" 3 '^line 4: drift: PlayerX is 420, the recording says 1$' "$sim" "$work/drifts"
[[ $(grep -c 'recorded by build other' "$work/err") == 1 ]] || { echo "FAIL drift: not one build warning"; failures=$((failures + 1)); }
"$sim" "$work/drifts" >"$work/both" 2>&1
[[ $(grep -c '"state"' "$work/both") == 1 && $(tail -n 1 "$work/both") == "line 4: drift: PlayerX is 420, the recording says 1" ]] ||
  { echo "FAIL drift: the message does not follow the output"; failures=$((failures + 1)); }

# Driven through pipes line by line: each line of output comes out while the
# script's next line has not been written yet.
coproc driven { "$sim" --trace -; }
# Bash forgets driven_PID once the simulator has ended and been reaped.
driven_pid=$driven_PID
echo "start battle" >&"${driven[1]}"
if read -r -t 10 traced <&"${driven[0]}" && [[ $traced == *'"handler":"Form5.Form_Load"'* ]]; then
  echo "ok   a pipe gets each line at once"
else
  echo "FAIL a pipe gets each line at once: nothing within 10 s"
  failures=$((failures + 1))
fi
exec {driven[1]}>&-
wait "$driven_pid" 2>/dev/null || true  # already reaped, or ended as it should

exit $((failures > 0))
