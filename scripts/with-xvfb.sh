#!/usr/bin/env bash
# Runs a command on a virtual X server (Xvfb, 1280 x 1024) of its own, as `xvfb-run -a` does, and
# ends the server afterwards. Unlike xvfb-run: Xvfb takes a free display itself (-displayfd), so two
# runs started at once never share one, and it never resets when its last client leaves
# (-noreset), so a client connecting just then is not refused.
# Usage: with-xvfb.sh command [argument...]
set -euo pipefail

work=$(mktemp -d --tmpdir with-xvfb-XXXXXX)
: >"$work/display"
# Its log names every display it found taken on the way: shown only when it does not start.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

# Xvfb writes the number once it accepts clients; read succeeds once the whole line is there.
number=''
for _ in $(seq 600); do
  if read -r number <"$work/display"; then break; fi
  number=''
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
if [[ -z $number ]]; then
  echo "with-xvfb: Xvfb did not start:" >&2
  cat "$work/log" >&2
  exit 1
fi

status=0
DISPLAY=:$number "$@" || status=$?
exit "$status"
