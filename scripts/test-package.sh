#!/usr/bin/env bash
# Builds the Debian package and tries it as a user would: installs it with apt-get, runs both
# programs from their installed places, validates the installed desktop entry and metadata,
# starts the desktop program under Xvfb until its main window shows, then removes the package
# and checks that nothing of it is left in /usr.
#   scripts/test-package.sh               the whole check (installs system packages: run as root)
#   scripts/test-package.sh --build-only  only the package (what `make package` runs)
# Not part of `make test`: it installs and removes system packages.
set -euo pipefail

cd "$(dirname "$0")/.."
racine=$PWD
build_dir=${PACKAGE_BUILD_DIR:-build-package}
case $build_dir in /*) ;; *) build_dir=$racine/$build_dir ;; esac  # relative to the project
corpus=${PELVARO_CORPUS_DIR:-$racine/../shared/corpus}
build_only=0
[[ ${1:-} == --build-only ]] && build_only=1

etape() { printf '\n== %s\n' "$*"; }
echec() { printf 'test-package: ÉCHEC: %s\n' "$*" >&2; exit 1; }

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

# Tools for the package and for the checks; the build's own packages come from install-deps.sh.
installer_outils() {
    local manquants=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
    done
    [ ${#manquants[@]} -eq 0 ] && return 0
    echo "test-package: installing ${manquants[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${manquants[@]}"
}

etape "Tools"
bash scripts/install-deps.sh
installer_outils dpkg-dev file xz-utils
if [ $build_only -eq 0 ]; then
    installer_outils lintian desktop-file-utils appstream xvfb xdotool x11-utils man-db groff-base
fi

etape "Package build in $build_dir"
# The distribution's hardening flags, as a Debian build would pass them (all of them).
# Given as cache values, not through the environment, so that a configured folder takes them too.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DPELVARO_BUILD_BENCH=OFF -DPELVARO_BUILD_TESTS=OFF \
    -DPELVARO_INSTALL=ON \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" ${CMAKE_FLAGS:-} >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
(cd "$build_dir" && cpack -G DEB >/dev/null)
version=$(sed -n 's/^#define PELVARO_VERSION "\(.*\)"$/\1/p' "$build_dir/generated/version.h")
deb="$build_dir/pelvaro_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || echec "no package at $deb"
echo "$deb ($(du -k "$deb" | cut -f1) KiB)"
[ $build_only -eq 1 ] && exit 0

etape "Contents and control fields"
dpkg-deb --field "$deb"
dpkg-deb --contents "$deb" | awk '{print $1, $6}'
for champ in Maintainer Section Description Depends; do
    [ -n "$(dpkg-deb --field "$deb" "$champ")" ] || echec "empty control field $champ"
done
for dep in fonts-sil-gentiumplus qt6-translations-l10n libqt6widgets6 libxlsxwriter4 libc6; do
    dpkg-deb --field "$deb" Depends | grep -q "$dep" || echec "Depends lacks $dep"
done
# The changelog is written by hand: its last entry must name this version.
changelog=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/pelvaro/changelog.gz | gzip -dc)
[[ ${changelog%%$'\n'*} == "pelvaro ($version) "* ]] || echec "resources/changelog has no entry for $version"

etape "lintian"
lintian --fail-on error --display-info "$deb" || echec "lintian reports errors"
echo "lintian: no error"

etape "Install tree (cmake --install)"
arbre=$(mktemp -d)
xvfb_pid=
pelvaro_pid=
installe=0
nettoyer() {
    [ -n "$pelvaro_pid" ] && kill "$pelvaro_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$arbre"
    # A failed check must not leave the package on the machine.
    if [ $installe -eq 1 ] && dpkg-query -W -f='${Status}' pelvaro 2>/dev/null | grep -q 'install ok installed'; then
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq pelvaro >/dev/null || true
    fi
}
trap nettoyer EXIT
cmake --install "$build_dir" --prefix "$arbre/usr" >/dev/null
attendus=(
    usr/bin/pelvaro usr/bin/pelvaro-liste
    usr/share/applications/fr.pelvaro.Pelvaro.desktop
    usr/share/metainfo/fr.pelvaro.Pelvaro.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/fr.pelvaro.Pelvaro.svg
    usr/share/man/man1/pelvaro.1.gz usr/share/man/man1/pelvaro-liste.1.gz
    usr/share/bash-completion/completions/pelvaro-liste
    usr/share/doc/pelvaro/copyright usr/share/doc/pelvaro/changelog.gz
    usr/share/pelvaro/lexique.bin usr/share/pelvaro/regroupements.tsv usr/share/pelvaro/devineur.bin
)
for cote in 16 22 24 32 48 64 128 256; do
    attendus+=("usr/share/icons/hicolor/${cote}x${cote}/apps/fr.pelvaro.Pelvaro.png")
done
for f in "${attendus[@]}"; do [ -f "$arbre/$f" ] || echec "cmake --install did not lay out $f"; done
# The package holds exactly the install tree.
diff <(cd "$arbre" && find . -type f | sed 's|^\./||' | sort) \
     <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort) \
    || echec "the package and the install tree differ"

etape "apt-get install"
if dpkg-query -W -f='${Status}' pelvaro 2>/dev/null | grep -q 'install ok installed'; then
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq pelvaro
fi
installe=1
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb"
mapfile -t fichiers_paquet < <(dpkg -L pelvaro)

etape "The installed command-line tool"
[ "$(command -v pelvaro-liste)" = /usr/bin/pelvaro-liste ] || echec "pelvaro-liste is not /usr/bin/pelvaro-liste"
[ "$(/usr/bin/pelvaro-liste --version)" = "$version" ] || echec "pelvaro-liste --version is not $version"
texte=$(find "$corpus" -maxdepth 1 -name 'tlg*.txt' | sort | head -n 1)
[ -n "$texte" ] || echec "no corpus text in $corpus"
sortie=$(mktemp -d)
/usr/bin/pelvaro-liste "$texte" --ordre frequences >"$sortie/liste.tsv"
[ "$(head -n 1 "$sortie/liste.tsv")" = "$(printf 'Formes\tNbre d'"'"'attestations\tCode affichage')" ] \
    || echec "unexpected header from pelvaro-liste"
[ "$(wc -l <"$sortie/liste.tsv")" -gt 100 ] || echec "too short a list for $texte"
/usr/bin/pelvaro-liste "$texte" --formes "$sortie/formes.xls" --codes "$sortie/codes.txt" 2>/dev/null
[ "$(head -c 2 "$sortie/formes.xls" | od -An -tx1 | tr -d ' ')" = fffe ] || echec "word-form list without FF FE"
echo "$(basename "$texte"): $(( $(wc -l <"$sortie/liste.tsv") - 1 )) forms"
# The lexicon is found from its installed place (/usr/bin/../share/pelvaro), with no help.
printf 'λέγει λόγους καὶ\n' >"$sortie/lemmes.txt"
env -u PELVARO_LEXIQUE /usr/bin/pelvaro-liste "$sortie/lemmes.txt" --lemmes >"$sortie/lemmes.tsv" 2>/dev/null \
    || echec "pelvaro-liste --lemmes failed with the installed lexicon"
grep -q "^λέγω"$'\t'"1" "$sortie/lemmes.tsv" || echec "the installed lexicon does not give λέγει its headword"
# The guesser and the groups are found beside it: a form the lexicon lacks gets a headword.
printf 'Φιλοκλεωνίδου\n' >"$sortie/devine.txt"
env -u PELVARO_LEXIQUE /usr/bin/pelvaro-liste "$sortie/devine.txt" --formes-lemmes 2>/dev/null | grep -q $'\t'"deviné" \
    || echec "the installed guesser does not guess a headword"
grep -q "CC BY-SA 4.0" /usr/share/doc/pelvaro/copyright || echec "the copyright file lacks the lexicon's licence"
/usr/bin/pelvaro-liste "$texte" --lemmes 2>/dev/null | awk -F '\t' 'NR > 1 {n++} END {print n " headwords"}'
rm -rf "$sortie"

etape "Manual pages and completion"
man -w pelvaro-liste
man -w pelvaro
for page in pelvaro pelvaro-liste; do
    # groff's warnings (bad requests, unknown characters) fail the check.
    avertissements=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 "$page" 2>&1 >/dev/null)
    [ -z "$avertissements" ] || echec "man $page: $avertissements"
    rendu=$(LC_ALL=C.UTF-8 MANWIDTH=80 man "$page" 2>/dev/null)
    grep -q 'CODE DE RETOUR' <<<"$rendu" || echec "man $page lacks its exit status"
done
reponses=$(bash -c 'source /usr/share/bash-completion/completions/pelvaro-liste
    COMP_WORDS=(pelvaro-liste a.txt --ordre ""); COMP_CWORD=3; _pelvaro_liste; echo "${COMPREPLY[*]}"')
[ "$reponses" = "alphabetique frequences a-tergo" ] || echec "completion of --ordre gave: $reponses"

etape "Desktop entry and metadata"
desktop-file-validate /usr/share/applications/fr.pelvaro.Pelvaro.desktop
appstreamcli validate --no-net /usr/share/metainfo/fr.pelvaro.Pelvaro.metainfo.xml

etape "The installed desktop program under Xvfb"
# -displayfd: the server picks a free display and writes its number once it is ready.
ecran=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ecran" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$ecran" ] && break; sleep 0.1; done
[ -s "$ecran" ] || echec "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$ecran")"
rm -f "$ecran"
journal=$(mktemp)
LC_ALL=C.UTF-8 /usr/bin/pelvaro >"$journal" 2>&1 &
pelvaro_pid=$!
fenetre=
for _ in $(seq 1 60); do  # the splash stays 3 s; allow 30 s in all
    fenetre=$(xdotool search --onlyvisible --name '^Liste du vocabulaire' 2>/dev/null | head -n 1 || true)
    [ -n "$fenetre" ] && break
    kill -0 "$pelvaro_pid" 2>/dev/null || { cat "$journal"; echec "pelvaro stopped before showing its main window"; }
    sleep 0.5
done
[ -n "$fenetre" ] || { cat "$journal"; echec "no main window within 30 s"; }
xwininfo -id "$fenetre" | grep -E 'xwininfo|Width|Height|Map State'
# The window carries the program's icon (what the task bar and the window switcher show).
icone=$(xprop -id "$fenetre" _NET_WM_ICON)
for cote in 16 128; do  # Qt leaves out sizes above 128 px
    grep -q "Icon ($cote x $cote)" <<<"$icone" || echec "the main window has no $cote px icon"
done
kill "$pelvaro_pid"; wait "$pelvaro_pid" 2>/dev/null || true
pelvaro_pid=
rm -f "$journal"

etape "apt-get purge"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq pelvaro
restes=()
for f in "${fichiers_paquet[@]}"; do
    [[ $f == /usr/* && ! -d $f && -e $f ]] && restes+=("$f")
done
while IFS= read -r f; do restes+=("$f"); done < <(find /usr -iname '*pelvaro*' 2>/dev/null)
[ ${#restes[@]} -eq 0 ] || echec "left in /usr after removal: ${restes[*]}"
echo "nothing of the package is left in /usr"

etape "Package test passed: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
