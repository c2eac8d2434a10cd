#!/usr/bin/env bash
# Every command of every tool answers --help (and -h) with its own usage on standard output,
# nothing on standard error, and exit status 0; an unknown option still fails with status 2.
#   help_test.sh VXA INFS FLAREBOX
set -uo pipefail
vxa=$1 infs=$2 flarebox=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# expect_help TOOL_NAME PROGRAM COMMAND [FLAG]
expect_help() {
  local name=$1 program=$2 command=$3 flag=${4:---help} status=0
  "$program" "$command" "$flag" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 0 ] || fail "$name $command $flag: exit status $status"
  head -n 1 "$work/out" | grep -q "^usage: $name $command " ||
    fail "$name $command $flag: first line '$(head -n 1 "$work/out")'"
  [ "$(wc -l <"$work/out")" -gt 1 ] || fail "$name $command $flag: no options described"
  [ ! -s "$work/err" ] || fail "$name $command $flag: wrote to standard error: $(cat "$work/err")"
}

for command in info stats decode convert encode play options attach; do
  expect_help vxa "$vxa" "$command"
done
for command in list cat extract verify pack; do expect_help infs "$infs" "$command"; done
for command in new build; do expect_help flarebox "$flarebox" "$command"; done
expect_help vxa "$vxa" decode -h
for command in decode play; do
  "$vxa" "$command" --help | grep -q -- "--cpu plain|mmx|sse2" || fail "vxa $command --help: no --cpu"
done
expect_help infs "$infs" pack -h
expect_help flarebox "$flarebox" build -h

# After "--" the arguments are the player's: its /? or --help is not ours.
"$vxa" options -- vexaplay.exe --help >"$work/out" 2>&1
grep -q '"result"' "$work/out" || fail "vxa options -- PROGRAM --help: $(head -n 2 "$work/out")"

for tool in "$vxa info" "$infs list" "$flarebox new"; do
  status=0
  $tool --no-such-option >/dev/null 2>&1 || status=$?
  [ "$status" = 2 ] || fail "$tool --no-such-option: exit status $status, wanted 2"
done

[ "$failures" -eq 0 ] && echo "help texts: ok"
