#!/usr/bin/env bash
# Reports the desktop host's figures under Xvfb; never fails on a figure.
#  - start: median time from process start to the window shown with the page painted, against a
#    bare WebKitGTK window with a static page (the floor), both built here; goal <= 1.2 x floor
#  - memory: resident memory of the program with its web processes after start
#  - idle CPU: CPU time used over 10 s idle with the page's banner scrolling; goal < 2 % of a core
# Expects a build in build/ (scripts/test-host.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
runs=${BENCH_RUNS:-5}

if [[ -z ${BENCH_INNER:-} ]]; then
  BENCH_INNER=1 exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    bash "$0" "$@"
fi

profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
export XDG_CONFIG_HOME=$profile NO_AT_BRIDGE=1

median() { sort -n | awk '{v[NR]=$1} END {if (NR == 0) print "n/a"; else print v[int((NR + 1) / 2)]}'; }

start_times() {
  for _ in $(seq "$runs"); do "$build/tools/bench-host/bench_paint_probe" "$@"; done
}

# The first start of each warms the caches; it is not counted.
"$build/tools/bench-host/bench_paint_probe" "$build/tools/bench-host/bench_bare_webview" >/dev/null
"$build/tools/bench-host/bench_paint_probe" "$build/quoravel" >/dev/null 2>&1
floor=$(start_times "$build/tools/bench-host/bench_bare_webview" | median)
ours=$(start_times "$build/quoravel" 2>/dev/null | median)

# The process and every descendant (the web and network processes).
tree() {
  local pids=$1 all=$1
  while [[ -n $pids ]]; do
    pids=$(for p in $pids; do cat /proc/"$p"/task/*/children 2>/dev/null; done | xargs)
    all="$all $pids"
  done
  echo "$all"
}
rss_kib() { for p in $(tree "$1"); do awk '/^VmRSS/ {print $2}' /proc/"$p"/status 2>/dev/null; done |
  awk '{s += $1} END {print s + 0}'; }
cpu_ticks() { for p in $(tree "$1"); do awk '{print $14 + $15}' /proc/"$p"/stat 2>/dev/null; done |
  awk '{s += $1} END {print s + 0}'; }

"$build/quoravel" 2>/dev/null &
app=$!
for _ in $(seq 200); do
  xdotool search --onlyvisible --pid "$app" --name '^Quoravel$' >/dev/null 2>&1 && break
  sleep 0.05
done
sleep 3
own_ticks() { awk '{print $14 + $15}' /proc/"$1"/stat; }
rss=$(rss_kib "$app")
before=$(cpu_ticks "$app") own_before=$(own_ticks "$app")
sleep 10
after=$(cpu_ticks "$app") own_after=$(own_ticks "$app")
kill -TERM "$app"
wait "$app" || true

hz=$(getconf CLK_TCK)
awk -v floor="$floor" -v ours="$ours" -v rss="$rss" -v ticks=$((after - before)) \
  -v own=$((own_after - own_before)) -v hz="$hz" '
  BEGIN {
    print "host start-up (median of runs): " ours " ms; bare WebKitGTK floor: " floor " ms"
    if (floor + 0 > 0 && ours + 0 > 0)
      printf "  ratio %.2f (goal <= 1.20)\n", ours / floor
    printf "host resident memory after start (with web processes): %.1f MiB\n", rss / 1024
    printf "host idle CPU over 10 s: %.2f %% of one core (goal < 2 %%)", 100 * ticks / hz / 10
    printf "; the program itself %.2f %%, its web processes the rest\n", 100 * own / hz / 10
  }'
