#!/usr/bin/env bash
# Installs what is missing, builds the page and serves it on 127.0.0.1 until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
(cd frontend && npm run build)
exec node frontend/tools/serve-dist.mjs frontend/dist
