#!/usr/bin/env bash
# Builds the desktop host with warnings as errors, checks the C++ formatting, runs the host's unit
# tests, then its display tests (X11 under Xvfb, Wayland under weston's headless backend) with a
# private session bus, then its Debian package
# (validated, installed, started and removed), then reports its figures.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== host: build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build -j"$(nproc)"

echo "== host: formatting"
mapfile -t sources < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' ':!:frontend/**')
clang-format --dry-run --Werror "${sources[@]}"

echo "== host: unit tests"
ctest --test-dir build --output-on-failure -L unit

echo "== host: display tests"
ctest --test-dir build --output-on-failure -L display

echo "== host: Debian package"
bash scripts/test-package.sh

echo "== host: performance"
bash scripts/bench-host.sh
