#!/usr/bin/env bash
# Starts (or stops) the display and Wine server of each prefix of the Windows tests; each
# started prefix keeps HOLDER running, which holds its desktop (desktop_holder.cpp). One after
# the other, which is gentler on the emulated machine.
#   wine_prefixes.sh --start WINE_RUN HOLDER PREFIX...
#   wine_prefixes.sh --stop WINE_RUN "" PREFIX...
set -uo pipefail
action=$1 wine_run=$2 holder=$3
shift 3
status=0
for prefix in "$@"; do
  if [ "$action" = --start ]; then
    "$wine_run" --prefix "$prefix" --start "$holder" || status=1
  else
    "$wine_run" --prefix "$prefix" --stop || status=1
  fi
done
exit $status
