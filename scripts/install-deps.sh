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
    libxlsxwriter-dev libminizip-dev
    libzstd-dev zstd
    poppler-utils     # pdftotext: the vocabulary sheet's PDF read back by the window tests
    libexpat1-dev
    fonts-sil-gentiumplus fonts-dejavu-core fonts-liberation
    shared-mime-info  # every desktop has it: file dialogs are tested with it
    xvfb openbox      # a window system of the tests' own, for where frames go
    time bc
    locales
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

# The tests save workbooks under a French locale, as a French desktop runs the program: fr_FR.UTF-8
# is generated when the locales package is there and the locale is not (the default set only).
generer_locale() {
    [ $# -eq 0 ] || return 0
    locale -a 2>/dev/null | grep -ix 'fr_FR.utf-\?8' >/dev/null && return 0
    [ -e /usr/share/i18n/locales/fr_FR ] || return 0
    echo "install-deps: generating the fr_FR.UTF-8 locale"
    "${sudo[@]}" localedef -i fr_FR -f UTF-8 fr_FR.UTF-8 || echo "install-deps: fr_FR.UTF-8 not generated" >&2
}

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    sudo=(false)
fi

if [ ${#missing[@]} -eq 0 ]; then
    generer_locale "$@"
    exit 0
fi

if [ "${sudo[*]}" = false ]; then
    echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo available" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# A freshly booted machine often runs its automatic updates first: wait for their lock (up to
# ten minutes) instead of failing at once.
# The package lists' own lock is not covered by that timeout on every apt: retry while it is held.
attente=(-o DPkg::Lock::Timeout=600)
for essai in $(seq 60); do
    journal=$("${sudo[@]}" apt-get "${attente[@]}" update -qq 2>&1) && break
    if [ "$essai" -eq 60 ] || ! grep -q "lock" <<<"$journal"; then
        echo "$journal" >&2
        exit 1
    fi
    echo "install-deps: another package manager is running; waiting for it"
    sleep 10
done
"${sudo[@]}" apt-get "${attente[@]}" install -y -qq --no-install-recommends "${missing[@]}"
generer_locale "$@"
