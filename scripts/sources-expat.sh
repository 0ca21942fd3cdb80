#!/usr/bin/env bash
# expat's C sources for the browser build: Debian's own source package, the expat the native
# build links, with Debian's security patches applied. apt checks it against the archive's
# signed indexes; nothing of it is run. Unpacked into web/expat/debian/ (not kept by git).
# The archive entries are the system's own, as source entries; the security archive is left
# out, its pool lagging its index on some mirrors (the point releases carry its fixes).
set -euo pipefail
cd "$(dirname "$0")/.."
dest=web/expat/debian
[ -f "$dest/expat/lib/xmlparse.c" ] && exit 0
command -v dpkg-source >/dev/null 2>&1 || bash scripts/install-deps.sh dpkg-dev

apt_tmp=$(mktemp -d)
trap 'rm -rf "$apt_tmp"' EXIT
mkdir -p "$apt_tmp/listes/partial" "$apt_tmp/cache/archives/partial" "$apt_tmp/sources"
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /Types:[^\n]*deb/ && !/security/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
done > "$apt_tmp/sources/source.sources"
if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | grep -v security | sed 's/^deb /deb-src /' > "$apt_tmp/sources/source.list" || true
fi
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_tmp/sources"
    -o "Dir::State::Lists=$apt_tmp/listes" -o "Dir::Cache=$apt_tmp/cache" -o Debug::NoLocking=1
    -o APT::Sandbox::User=root -qq)
echo "sources-expat: fetching expat's source package from Debian"
apt-get "${apt_opts[@]}" update
rm -rf "$dest" && mkdir -p "$dest"
(cd "$apt_tmp" && apt-get "${apt_opts[@]}" source expat >/dev/null)
paquet=$(find "$apt_tmp" -maxdepth 1 -type d -name 'expat-*' | head -1)
[ -n "$paquet" ] && [ -f "$paquet/expat/lib/xmlparse.c" ] || { echo "sources-expat: no expat source tree" >&2; exit 1; }
mkdir -p "$dest/expat"
cp -r "$paquet/expat/lib" "$paquet/expat/COPYING" "$dest/expat/"
cp "$(find "$apt_tmp" -maxdepth 1 -name 'expat_*.dsc' | head -1)" "$dest/"
echo "sources-expat: $(basename "$(find "$dest" -name '*.dsc')") in $dest"
