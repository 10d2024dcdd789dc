#!/usr/bin/env bash
# Runs a program on a virtual X display large enough for a window at scale 2,
# or of the size TAOTU_XVFB_SCREEN gives (WIDTHxHEIGHT):
#   under_xvfb.sh PROGRAM [ARGS...]
# Exits 77 (a skipped test) when Xvfb is not installed (apt install xvfb xauth).
set -euo pipefail
if ! command -v xvfb-run >/dev/null || ! command -v xauth >/dev/null; then
  echo "xvfb-run or xauth is missing: apt install xvfb xauth" >&2
  exit 77
fi
exec xvfb-run -a -s "-screen 0 ${TAOTU_XVFB_SCREEN:-2560x1600}x24 -nolisten tcp" "$@"
