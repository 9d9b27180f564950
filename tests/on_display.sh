#!/usr/bin/env bash
# Runs a command on a virtual display of its own: Xvfb picks a free display number itself and says
# it once it takes connections, so any number of these can start at once.
#   tests/on_display.sh PROGRAM [ARG...]
set -euo pipefail
ready=$(mktemp -d)
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; [ -n "$xvfb" ] && wait "$xvfb" 2>/dev/null; rm -rf "$ready"' EXIT
mkfifo "$ready/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ready/display" 2>"$ready/log" &
xvfb=$!
if ! read -r number <"$ready/display"; then
  echo "on_display: Xvfb did not start: $(cat "$ready/log")" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
