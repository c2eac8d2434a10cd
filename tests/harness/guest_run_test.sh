#!/usr/bin/env bash
# The emulated machine that runs Wine on hosts refusing 32-bit code passes the
# command's output and status through unchanged, and never reports a failure of the
# machine itself as the command's result.
#   guest_run_test.sh GUEST_RUN
set -uo pipefail
guest_run=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
script=$(mktemp /tmp/guest-run-test.XXXXXX)  # a file right under /tmp, as a script may be
echo 'echo script-ok' >"$script"
trap 'rm -rf "$work" "$script"' EXIT
failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: expected '$2', got '$3'" >&2; failures=$((failures + 1)); fi
}

# One boot: status, both streams (files here, so no terminals there), directory, user, a
# file written back under /tmp, a 32-bit program, a FIFO in the guest's own /tmp, process
# substitution, a script file right under /tmp, and a process left running with the output
# open, which must not hold the run up.
cd "$work"
started=$SECONDS
"$guest_run" -- bash -c 'echo "out $PWD $(id -u)"; echo err >&2; echo written >"$1/file";
  mkfifo /tmp/fifo && echo fifo-ok; cat <(echo substitution-ok); /lib/ld-linux.so.2 --version >/dev/null && echo i386-ok;
  [ -t 1 ] && echo out-terminal || echo out-pipe; [ -t 2 ] && echo err-terminal >&2 || echo err-pipe >&2;
  source "$2"; sleep 900 & exit 7' \
  _ "$work" "$script" >"$work/out" 2>"$work/err"
check "exit status" 7 $?
check "standard output" "out $work $(id -u)
fifo-ok
substitution-ok
i386-ok
out-pipe
script-ok" "$(cat "$work/out")"
check "standard error" "err
err-pipe" "$(cat "$work/err")"
check "file written under /tmp" written "$(cat "$work/file" 2>/dev/null)"
check "a process left running ends with the command" yes "$([ $((SECONDS - started)) -lt 600 ] && echo yes)"

# Called from a terminal, the command writes to terminals.
script -qec "$guest_run -- bash -c '[ -t 1 ] && echo out-terminal; [ -t 2 ] && echo err-terminal >&2'" \
  /dev/null </dev/null >"$work/out" 2>&1
check "terminals from a terminal" "err-terminal
out-terminal" "$(tr -d '\r' <"$work/out" | sort)"

"$guest_run" --timeout 20 -- sleep 600 2>"$work/err"
check "a hanging guest fails" 124 $?
grep -q 'did not finish within 20 s' "$work/err" || { echo "FAILED: no time-out message" >&2; failures=$((failures + 1)); }

"$guest_run" -- bash -c 'echo c >/proc/sysrq-trigger; sleep 60' 2>"$work/err"
check "a kernel panic fails" 125 $?
grep -q 'guest kernel panicked' "$work/err" || { echo "FAILED: no panic message" >&2; failures=$((failures + 1)); }

[ "$failures" -eq 0 ]
