#!/usr/bin/env bash
# The browser build's tests: the core's table-driven tests as WebAssembly under node, then the
# page in headless Chromium against pelvaro-liste (built natively in BUILD_DIR): its results,
# then its use (phone and desktop layouts, warnings, keyboard, accessibility checker).
# PELVARO_CAPTURES=DIR keeps the screenshots of the layouts there.
# Usage: scripts/test-web.sh [WEB_BUILD_DIR] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
web=${1:-build-web}
natif=${2:-build}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

echo "== core tests as WebAssembly (node)"
# Left out: two tests whose scaffolding writes through a pipe from a second thread, which a
# build without threads cannot start (everything they check of the core runs in the others), and
# the one about zstd-packed lexicon files, which the browser build refuses as a whole.
node "$web/tests/pelvaro-tests-wasm.js" \
    --gtest_filter=-Chargement.DecodesByMark:Chargement.StreamsLargerThanAPipeGrowTheBuffer:Lexique.RanksAndFileErrors

echo "== the page in headless Chromium"
node web/test/test-page.js "$web/site" "$natif/bin/pelvaro-liste"

echo "== the page as a new user meets it (phone, keyboard, screen readers)"
node web/test/test-usage.js "$web/site" "$natif/bin/pelvaro-liste" ${PELVARO_CAPTURES:+"$PELVARO_CAPTURES"}

echo "== the vocabulary sheet printed by Chromium: every row on its pages"
bash scripts/test-fiche.sh "$natif"
