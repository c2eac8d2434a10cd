#!/usr/bin/env bash
# A Windows program that crashes on its second thread makes wine-run fail, and Wine's
# report of the fault is still shown.
#   crash_status_test.sh WINE_RUN PREFIX CRASH_ON_THREAD_EXE
set -uo pipefail
wine_run=$1 prefix=$2 program=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$wine_run" --prefix "$prefix" "$program" >"$work/out" 2>"$work/err"
status=$?
cat "$work/out" "$work/err"
grep -q "about to fault" "$work/out" || { echo "the probe did not start" >&2; exit 1; }
grep -q "^wine: Unhandled page fault" "$work/err" || { echo "no fault report on standard error" >&2; exit 1; }
[ "$status" -ne 0 ] || { echo "wine-run exited 0 after a crash" >&2; exit 1; }
echo "crash on a second thread: exit $status"
