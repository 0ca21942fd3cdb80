#!/usr/bin/env bash
# Builds the browser version into WEB_BUILD_DIR/site (a static folder: index.html, JavaScript,
# .wasm) with Debian's emscripten, after installing what it needs.
# Usage: scripts/build-web.sh [WEB_BUILD_DIR] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
web=${1:-build-web}
jobs=${2:-2}
bash scripts/install-web-deps.sh
# Debian's emscripten finds its JavaScript tools (acorn) there when node comes from elsewhere.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
emcmake cmake -S . -B "$web" -DPELVARO_ICU=OFF -DPELVARO_BUILD_UI=OFF -DPELVARO_INSTALL=OFF \
    -DPELVARO_BUILD_BENCH=OFF -DPELVARO_WERROR="${PELVARO_WERROR:-OFF}" "${launcher[@]}" >/dev/null
cmake --build "$web" -j "$jobs"
echo "Site: $web/site (essayer : node web/test/serveur.js $web/site, puis http://127.0.0.1:8000/)"
