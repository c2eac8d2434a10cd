#!/usr/bin/env bash
# Starts (or stops) the display and Wine server of each prefix of the Windows tests, all at
# once, since inside the emulated machine each start takes about a minute; each started prefix
# keeps HOLDER running, which holds its desktop (desktop_holder.cpp).
#   wine_prefixes.sh --start WINE_RUN HOLDER PREFIX...
#   wine_prefixes.sh --stop WINE_RUN "" PREFIX...
set -uo pipefail
action=$1 wine_run=$2 holder=$3
shift 3
runs=()
for prefix in "$@"; do
  if [ "$action" = --start ]; then
    "$wine_run" --prefix "$prefix" --start "$holder" &
  else
    "$wine_run" --prefix "$prefix" --stop &
  fi
  runs+=($!)
done
status=0
for run in "${runs[@]}"; do wait "$run" || status=1; done
exit $status
