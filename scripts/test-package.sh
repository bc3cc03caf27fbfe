#!/usr/bin/env bash
# Validates the desktop entry and the AppStream metainfo, builds the Debian package, checks it with
# lintian and its program's hardening, installs it with apt-get, runs the installed program under
# Xvfb and removes the package again, whatever fails on the way. Needs root (or sudo) and a build
# in build/ (scripts/test-host.sh makes one).
set -euo pipefail
cd "$(dirname "$0")/.."

app_id=$(sed -n 's/^set(QUORAVEL_APP_ID \(.*\))$/\1/p' cmake/Identity.cmake)
[[ -n $app_id ]] || { echo "test-package: no application id in cmake/Identity.cmake" >&2; exit 1; }

echo "== package: desktop entry and metainfo"
desktop-file-validate "build/generated/$app_id.desktop"
appstreamcli validate --no-net "build/generated/$app_id.metainfo.xml"

echo "== package: build"
rm -f build/quoravel_*.deb
(cd build && cpack -G DEB)
deb=$(ls "$PWD"/build/quoravel_*.deb)

echo "== package: lintian"
# Any tag fails, info tags too: one that does not apply is overridden in the package's own lintian
# overrides, with its reason, rather than left out here.
lintian --fail-on error,warning,info --display-info "$deb"

echo "== package: hardening of the packaged program"
unpacked=build/package-contents
rm -rf "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
# PIE, stack protector, fortify, RELRO and immediate binding, as dpkg-buildflags gives them here;
# control-flow protection is not among this Debian release's flags.
hardening-check --nocfprotection "$unpacked/usr/bin/quoravel"

sudo=()
((EUID == 0)) || sudo=(sudo)
apt_get() {
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"
}
remove_package() {
  if dpkg-query -W -f='${Status}' quoravel 2>/dev/null | grep -q 'ok installed'; then
    apt_get purge quoravel
  fi
}

# One machine may run several checkouts' tests at once: one installed copy at a time.
exec {lock}>/tmp/quoravel-package-test.lock
flock "$lock"
trap remove_package EXIT
remove_package

echo "== package: install, start, remove"
apt_get install --no-install-recommends "$deb"
ctest --test-dir build --output-on-failure -L package
remove_package
trap - EXIT
if [[ -e /usr/bin/quoravel ]]; then
  echo "test-package: /usr/bin/quoravel is still there after the removal" >&2
  exit 1
fi
echo "== package: passed"
