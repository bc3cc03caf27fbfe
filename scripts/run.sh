#!/usr/bin/env bash
# Installs what is missing, builds Quoravel and starts it. Without a display (no DISPLAY or
# WAYLAND_DISPLAY) it starts it on a virtual display (Xvfb) with a session bus of its own, writes a
# screenshot once the window is up, prints where, and runs until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The program and its page only: the tests are the test command's to build.
cmake --build build -j"$(nproc)" --target quoravel

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  exec build/quoravel
fi

xvfb_pid='' bus_pid='' app=''
cleanup() {
  [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  return 0
}
trap cleanup EXIT

# Xvfb takes a free display itself and writes its number once it accepts clients, so two runs
# started at once cannot pick the same one; -noreset keeps it up when its last client leaves. In a
# session of its own, so that Ctrl+C ends the program first and not its display.
display_file=$(mktemp --tmpdir quoravel-display-XXXXXX)
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" \
  2>/dev/null &
xvfb_pid=$!
number=''
for _ in $(seq 100); do
  # read succeeds once the whole line is there.
  if read -r number <"$display_file"; then break; fi
  number=''
  sleep 0.1
done
rm -f "$display_file"
[[ -n $number ]] || { echo "run: the virtual display did not start" >&2; exit 1; }
export DISPLAY=:$number
echo "run: virtual display $DISPLAY"

if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
  { read -r DBUS_SESSION_BUS_ADDRESS; read -r bus_pid; } < <(
    dbus-daemon --session --fork --print-address=1 --print-pid=1)
  export DBUS_SESSION_BUS_ADDRESS
fi

build/quoravel &
app=$!
# Ctrl+C reaches the program through the terminal; a signal sent to this script alone is passed on.
trap 'kill -INT "$app" 2>/dev/null || true' INT TERM

if timeout 60 xdotool search --sync --onlyvisible --pid "$app" --name '^Quoravel$' >/dev/null 2>&1 &&
  sleep 1; then
  shot=$(mktemp --tmpdir quoravel-screen-XXXXXX.png)
  import -window root "$shot"
  echo "run: screenshot of the window: $shot"
fi
echo "run: Quoravel is running; press Ctrl+C to end it"

# wait returns early when a signal arrives; the program's own status is the one to pass on.
while :; do
  wait "$app" && status=0 || status=$?
  kill -0 "$app" 2>/dev/null || break
done
wait "$app" 2>/dev/null && status=0 || { last=$?; [[ $last == 127 ]] || status=$last; }
exit "$status"
