#!/usr/bin/env bash
# Installs what the browser build and its tests need: Debian's emscripten and chromium, and
# puppeteer-core from npm into web/test/node_modules (never a browser of its own: it drives
# /usr/bin/chromium). Idempotent: nothing is touched when everything is present.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(emscripten chromium nodejs npm)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        # A node installed outside Debian's packages serves as well as Debian's.
        if { [ "$p" = nodejs ] || [ "$p" = npm ]; } && command -v "${p/nodejs/node}" >/dev/null 2>&1; then
            continue
        fi
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        sudo=()
    elif command -v sudo >/dev/null 2>&1; then
        sudo=(sudo)
    else
        echo "install-web-deps: missing packages (${missing[*]}) and neither root nor sudo available" >&2
        exit 1
    fi
    echo "install-web-deps: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -f web/test/node_modules/puppeteer-core/package.json ]; then
    echo "install-web-deps: installing puppeteer-core from npm"
    (cd web/test && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --loglevel=error)
fi
