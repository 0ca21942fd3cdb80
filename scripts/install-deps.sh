#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Pelvaro need.
# Idempotent: packages already present are left alone, and apt is not touched at all
# when nothing is missing. Works as root or through sudo.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev
    libgtest-dev libgmock-dev
    libcli11-dev
    libicu-dev
    fonts-sil-gentiumplus fonts-dejavu-core fonts-liberation
    time bc
)

# Other scripts name their own packages as arguments (scripts/install-web-deps.sh).
if [ $# -gt 0 ]; then
    packages=("$@")
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo available" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
