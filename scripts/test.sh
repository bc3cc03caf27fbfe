#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, benchmark and check.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

echo "== page: lint and type check"
(cd frontend && npm run lint)
echo "== page: unit and component tests"
(cd frontend && npm test)
echo "== page: build"
(cd frontend && npm run build)
echo "== page: browser tests"
(cd frontend && npm run e2e)
echo "== page: benchmarks"
(cd frontend && npm run bench)
(cd frontend && npm run perf)

if [[ -f scripts/test-host.sh ]]; then
  echo "== desktop host"
  bash scripts/test-host.sh
fi
echo "== all tests passed"
