#!/usr/bin/env bash
# Builds the browser version into WEB_BUILD_DIR/site (a static folder: index.html, JavaScript,
# .wasm, and lexique/ for the lemma lists) with Debian's emscripten, after installing what it
# needs. The lexicon is the one a native build generates (NATIVE_BUILD_DIR, configured already:
# make configure); without it the site has no lemma lists.
# Usage: scripts/build-web.sh [WEB_BUILD_DIR] [JOBS] [NATIVE_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
web=${1:-build-web}
jobs=${2:-2}
natif=${3:-build}
bash scripts/install-web-deps.sh
partage=()
if [ -f "$natif/CMakeCache.txt" ]; then
    cmake --build "$natif" -j "$jobs" --target pelvaro_lexique pelvaro_devineur
    partage=(-DPELVARO_PARTAGE_NATIF="$(cd "$natif" && pwd)/share/pelvaro")
else
    echo "build-web: no native build in $natif (make configure): the site has no lexicon" >&2
fi
# Debian's emscripten finds its JavaScript tools (acorn) there when node comes from elsewhere.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
emcmake cmake -S . -B "$web" -DPELVARO_ICU=OFF -DPELVARO_BUILD_UI=OFF -DPELVARO_INSTALL=OFF \
    -DPELVARO_BUILD_BENCH=OFF -DPELVARO_WERROR="${PELVARO_WERROR:-OFF}" "${launcher[@]}" "${partage[@]}" >/dev/null
cmake --build "$web" -j "$jobs"
echo "Site: $web/site (essayer : node web/test/serveur.js $web/site, puis http://127.0.0.1:8000/)"
