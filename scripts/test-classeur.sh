#!/usr/bin/env bash
# Opens the workbooks of pelvaro-liste in a real spreadsheet: LibreOffice, headless, converts each
# sheet to CSV (UTF-8, tab-separated) without any import dialog, and each must match what
# pelvaro-liste prints for the same list, statistics or concordance.
#   scripts/test-classeur.sh [BUILD_DIR]
# Not part of `make test`: it installs LibreOffice (Calc without a display) on first use.
set -euo pipefail

cd "$(dirname "$0")/.."
racine=$PWD
build=$(cd "${1:-build}" && pwd)
liste=$build/bin/pelvaro-liste
corpus=${PELVARO_CORPUS_DIR:-$racine/../shared/corpus}

echec() { printf 'test-classeur: ÉCHEC: %s\n' "$*" >&2; exit 1; }

if ! dpkg-query -W -f='${Status}' libreoffice-calc-nogui 2>/dev/null | grep -q 'install ok installed'; then
    if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
    echo "test-classeur: installing libreoffice-calc-nogui"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        libreoffice-calc-nogui
fi
[ -x "$liste" ] || echec "no $liste: build first (make build)"

travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
# A profile of its own: no first-start dialog, no clash with a LibreOffice the user has open.
profil="file://$travail/profil"

# The texts: two from the corpus when it is beside the project, else two lines of our own.
textes=()
for t in tlg0007.tlg015.txt tlg0003.tlg001.txt; do
    [ -f "$corpus/$t" ] && textes+=("$corpus/$t")
done
if [ ${#textes[@]} -eq 0 ]; then
    printf 'μῆνιν ἄειδε θεὰ Πηληϊάδεω Ἀχιλῆος\nοὐλομένην, ἣ μυρί᾽ Ἀχαιοῖς ἄλγε᾽ ἔθηκε, λόγος λόγον\n' >"$travail/texte.txt"
    textes=("$travail/texte.txt")
fi

# Sheet N of a workbook as UTF-8 CSV, tab-separated, no quotes, formatted as shown.
# Filter options: separator 9 (tab), no text delimiter, UTF-8 (76), first line 1, then
# "quoted as text" off, detect special numbers off, "save cell contents as shown" on, then the sheet.
feuille() {
    local classeur=$1 numero=$2 sortie=$3
    rm -rf "$travail/csv" && mkdir -p "$travail/csv"
    soffice -env:UserInstallation="$profil" --headless --norestore \
        --convert-to "csv:Text - txt - csv (StarCalc):9,,76,1,,0,false,false,true,false,false,$numero" \
        --outdir "$travail/csv" "$classeur" >"$travail/soffice.log" 2>&1 ||
        { cat "$travail/soffice.log" >&2; echec "LibreOffice could not open $classeur"; }
    local csv
    csv=$(ls "$travail"/csv/*.csv 2>/dev/null | head -1)
    [ -n "$csv" ] || { cat "$travail/soffice.log" >&2; echec "no CSV from $classeur (sheet $numero)"; }
    # Drop the reference line above the header and LibreOffice's CR LF.
    tail -n +2 "$csv" | tr -d '\r' >"$sortie"
}

comparer() {
    local nom=$1 attendu=$2 obtenu=$3
    if diff -q "$attendu" "$obtenu" >/dev/null; then
        printf '  %-46s %8s lines  identical\n' "$nom" "$(wc -l <"$obtenu")"
    else
        diff "$attendu" "$obtenu" | head -20 >&2
        echec "$nom differs from what pelvaro-liste prints"
    fi
}

echo "== LibreOffice $(soffice --version 2>/dev/null | awk '{print $2; exit}') on ${textes[*]}"
for ordre in alphabetique frequences a-tergo; do
    classeur=$travail/liste-$ordre.xlsx
    "$liste" "${textes[@]}" --ordre "$ordre" --reference "Référence : Ἰλιάς" --classeur "$classeur" 2>/dev/null
    "$liste" "${textes[@]}" --ordre "$ordre" 2>/dev/null >"$travail/attendu"
    feuille "$classeur" 1 "$travail/obtenu"
    comparer "Formes ($ordre)" "$travail/attendu" "$travail/obtenu"
done

# Statistics: the printed figures, behind the sheet's header; the sheet adds the slope.
"$liste" "${textes[@]}" --statistiques 2>/dev/null >"$travail/stats"
{ printf 'Chiffre\tValeur\n'; cat "$travail/stats"; } >"$travail/attendu"
feuille "$travail/liste-alphabetique.xlsx" 2 "$travail/obtenu"
head -n "$(wc -l <"$travail/attendu")" "$travail/obtenu" >"$travail/obtenu-chiffres"
comparer "Statistiques" "$travail/attendu" "$travail/obtenu-chiffres"
grep -q '^Pente de la droite de Zipf	-\?[0-9]' "$travail/obtenu" || echec "Statistiques: no slope"

# Concordance: the third sheet against the lines printed for the same pattern.
classeur=$travail/concordance.xlsx
"$liste" "${textes[@]}" --concordance 'lo/go*' --classeur "$classeur" 2>/dev/null
"$liste" "${textes[@]}" --concordance 'lo/go*' >"$travail/attendu" 2>/dev/null
feuille "$classeur" 3 "$travail/obtenu"
comparer "Concordance (lo/go*)" "$travail/attendu" "$travail/obtenu"
# Lemmas: the "Lemmes" sheet against the printed lemma list (its columns in the sheet's order),
# and the forms' Lemme and Statut columns against --formes-lemmes.
classeur=$travail/lemmes.xlsx
"$liste" "${textes[@]}" --lemmes --ordre frequences --classeur "$classeur" 2>/dev/null
{ printf "Lemme\tNbre d'attestations\tNbre de formes\tFormes\tStatut\n"
  "$liste" "${textes[@]}" --lemmes --ordre frequences 2>/dev/null | tail -n +2 |
      awk -F'\t' -v OFS='\t' '{print $1, $2, $3, $5, $4}'; } >"$travail/attendu"
feuille "$classeur" 2 "$travail/obtenu"
comparer "Lemmes" "$travail/attendu" "$travail/obtenu"
{ printf "Formes\tNbre d'attestations\tLemme\tStatut\n"
  "$liste" "${textes[@]}" --formes-lemmes --ordre frequences 2>/dev/null | tail -n +2; } >"$travail/attendu"
feuille "$classeur" 1 "$travail/obtenu"
cut -f1,2,4,5 "$travail/obtenu" >"$travail/obtenu-lemmes"
comparer "Formes with their lemmas" "$travail/attendu" "$travail/obtenu-lemmes"
echo "test-classeur: every workbook opens and matches"
