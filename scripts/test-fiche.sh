#!/usr/bin/env bash
# The vocabulary sheet of the 75 MB text (../shared/corpus/big/all.txt 20 times), headwords
# outside the 500 most frequent, written by pelvaro-liste --fiche and printed by headless
# Chromium: every row present in the PDF, none lost at a page break (web/test/test-fiche.js).
# Without the corpus (a clone of the project alone), the sheet of the page's test extract.
# Needs scripts/install-web-deps.sh (chromium, puppeteer-core) and poppler-utils.
# Usage: scripts/test-fiche.sh [BUILD_DIR] [CORPUS_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
natif=${1:-build}
corpus=${2:-../shared/corpus}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

dossier=$(mktemp -d)
trap 'rm -rf "$dossier"' EXIT
if [ -f "$corpus/big/all.utf8.txt" ]; then
    for _ in $(seq 20); do cat "$corpus/big/all.utf8.txt"; done > "$dossier/texte.txt"
    "$natif/bin/pelvaro-liste" "$dossier/texte.txt" --masquer-frequents 500 --ordre frequences \
        --reference "Corpus entier ×20 (75 Mo), hors des 500 mots les plus fréquents" --fiche "$dossier/fiche.html"
else
    echo "test-fiche: $corpus/big/all.utf8.txt absent: the sheet of web/test/antigone-extrait.txt"
    "$natif/bin/pelvaro-liste" web/test/antigone-extrait.txt --ordre frequences \
        --reference "Antigone (extrait)" --fiche "$dossier/fiche.html"
fi
echo "fiche : $(wc -c < "$dossier/fiche.html") octets"
node web/test/test-fiche.js "$dossier/fiche.html" "$dossier/fiche.pdf"
