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

xvfb_pid='' bus_pid='' app='' finder='' stop='' taken=0 passed=0

# Passes each stop signal that this script has taken on to the program, once: the first quits it
# cleanly, a second ends it at once, as they would in a terminal of its own. bash runs a trap
# between commands, never inside ((...)), so a trap and the script cannot both pass the same one.
pass_stop() {
  while [[ -n $app ]] && ((passed < taken ? ++passed : 0)); do
    kill -s "$stop" "$app" 2>/dev/null || true
  done
}
on_stop() {
  [[ -n $stop ]] || stop=$1
  ((++taken))
  pass_stop
  [[ -z $finder ]] || kill "$finder" 2>/dev/null || true
}

# Sets status to the program's exit status once it has ended. wait returns early when a trapped
# signal arrives; the program's own status is the one to pass on.
wait_for_program() {
  while :; do
    wait "$app" && status=0 || status=$?
    kill -0 "$app" 2>/dev/null || break
  done
  wait "$app" 2>/dev/null && status=0 || { last=$?; [[ $last == 127 ]] || status=$last; }
  app=''
}

# The program first, which quits cleanly on a stop signal, then its display and bus.
cleanup() {
  if [[ -n $app ]]; then
    if ((taken == 0)); then
      stop=TERM
      ((++taken))
    fi
    pass_stop
    wait_for_program
  fi
  [[ -z $finder ]] || kill "$finder" 2>/dev/null || true
  [[ -z $bus_pid ]] || kill "$bus_pid" 2>/dev/null || true
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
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

# The program runs in a session of its own, so that the terminal's Ctrl+C and hangup reach this
# script alone, which passes each on once: the terminal's and the script's together would be two. The traps come first, so that a signal just as the program starts is not lost. bash starts
# background commands with SIGINT ignored: env restores it, so that a SIGINT that comes before the
# program takes it still ends the program.
trap 'on_stop INT' INT
trap 'on_stop TERM' TERM
trap 'on_stop HUP' HUP
setsid env --default-signal=INT build/quoravel &
app=$!
pass_stop

# The wait for the window runs in the background, so that a stop signal ends it at once: bash runs
# a trap only once a command in the foreground has ended. A Ctrl+C also ends sleep or import, and
# there is then no screenshot.
timeout 60 xdotool search --sync --onlyvisible --pid "$app" --name '^Quoravel$' >/dev/null 2>&1 &
finder=$!
if [[ -z $stop ]] && wait "$finder" && sleep 1 && [[ -z $stop ]]; then
  shot=$(mktemp --tmpdir quoravel-screen-XXXXXX.png)
  if import -window root "$shot"; then echo "run: screenshot of the window: $shot"; fi
fi
[[ -n $stop ]] || echo "run: Quoravel is running; press Ctrl+C to end it"

wait_for_program
exit "$status"
