#!/usr/bin/env bash
# Installs what the browser build and its tests need: Debian's emscripten and chromium, and
# puppeteer-core and axe-core (the accessibility checker) from npm into web/test/node_modules
# (never a browser of its own: puppeteer drives /usr/bin/chromium). Idempotent: nothing is
# touched when everything is present.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(emscripten chromium)
# A node installed outside Debian's packages serves as well as Debian's.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
bash scripts/install-deps.sh "${packages[@]}"

# expat's C sources for the browser build: Debian's source package, checked by apt.
bash scripts/sources-expat.sh
if [ ! -f web/test/node_modules/puppeteer-core/package.json ] || [ ! -f web/test/node_modules/axe-core/axe.min.js ]; then
    echo "install-web-deps: installing puppeteer-core and axe-core from npm"
    (cd web/test && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --loglevel=error)
fi
