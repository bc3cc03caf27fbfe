#!/usr/bin/env bash
# Installs what the build and the tests need and is not there yet: Debian packages with apt-get,
# the page's npm packages from the lockfile. Safe to run again; it skips what is in place.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  cmake pkg-config g++ make libgtk-3-dev libwebkit2gtk-4.1-dev libgtest-dev libgmock-dev
  clang-format xvfb xauth xdotool x11-utils imagemagick openbox dbus dbus-x11 chromium
  fonts-wqy-microhei libpng-dev sqlite3 appstream desktop-file-utils dpkg-dev file weston
  libweston-10-dev lintian devscripts dconf-service
)

missing=()
for package in "${APT_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} > 0)); then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
else
  echo "install-deps: system packages already installed"
fi

# npm ci only when the lockfile has changed since the last install.
stamp=frontend/node_modules/.lock-stamp
if [[ ! -f $stamp ]] || ! cmp -s frontend/package-lock.json "$stamp"; then
  echo "install-deps: npm ci in frontend/"
  (cd frontend && npm ci --no-audit --no-fund)
  cp frontend/package-lock.json "$stamp"
else
  echo "install-deps: npm packages already installed"
fi
