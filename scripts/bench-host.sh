#!/usr/bin/env bash
# Reports the desktop host's figures under Xvfb; never fails on a figure.
#  - start: median time from process start to the window shown with the page painted, against a
#    bare WebKitGTK window showing a static copy of the page's first screen (the floor: the same
#    markup, text and style sheet, no script), in the same run; goal <= 1.3 x floor. Also: the
#    same bare window with a tiny page without text, and how long the program's window showed
#    something other than the page after it was mapped (goal 0)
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

range() { sort -n | awk 'NR == 1 {low = $1} {high = $1} END {print low "-" high}'; }

probe=$build/tools/bench-host/bench_paint_probe
bare=$build/tools/bench-host/bench_bare_webview
static_copy=$profile/static-copy.html
# The page as the program embeds it: the build's own page folder.
page=$(realpath "$build/page")
(cd frontend && node tools/static-copy.mjs "$static_copy" "$page")

# Round by round, so that a change in the machine's load falls on all three alike. The first round
# warms the caches (fonts, libraries, the profile); it is not counted.
"$probe" "$bare" "$static_copy" >/dev/null
"$probe" "$build/quoravel" >/dev/null 2>&1
"$probe" "$bare" >/dev/null
for _ in $(seq "$runs"); do
  "$probe" "$build/quoravel" 2>/dev/null >>"$profile/ours"
  "$probe" "$bare" "$static_copy" >>"$profile/static"
  "$probe" "$bare" >>"$profile/tiny"
done
column() { awk -v c="$1" '$1 != "timeout" {print $c}' "$2"; }
ours=$(column 1 "$profile/ours" | median) ours_range=$(column 1 "$profile/ours" | range)
floor=$(column 1 "$profile/static" | median) floor_range=$(column 1 "$profile/static" | range)
tiny=$(column 1 "$profile/tiny" | median) tiny_range=$(column 1 "$profile/tiny" | range)
mapped=$(column 2 "$profile/ours" | median)
unpainted=$(column 3 "$profile/ours" | median) unpainted_range=$(column 3 "$profile/ours" | range)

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
echo "host start-up to the page painted, median (range) of $runs runs, load $(cut -d' ' -f1-3 /proc/loadavg):"
echo "  the program: $ours ms ($ours_range), its window mapped at $mapped ms"
echo "  bare WebKitGTK window, static copy of the first screen (floor): $floor ms ($floor_range)"
echo "  bare WebKitGTK window, tiny page without text: $tiny ms ($tiny_range)"
echo "  the program's window showing something other than the page after mapping: $unpainted ms ($unpainted_range) (goal 0)"
awk -v floor="$floor" -v ours="$ours" -v rss="$rss" -v ticks=$((after - before)) \
  -v own=$((own_after - own_before)) -v hz="$hz" '
  BEGIN {
    if (floor + 0 > 0 && ours + 0 > 0)
      printf "  ratio to the floor %.2f (goal <= 1.30)\n", ours / floor
    printf "host resident memory after start (with web processes): %.1f MiB\n", rss / 1024
    printf "host idle CPU over 10 s: %.2f %% of one core (goal < 2 %%)", 100 * ticks / hz / 10
    printf "; the program itself %.2f %%, its web processes the rest\n", 100 * own / hz / 10
  }'
