#!/usr/bin/env bash
# Brings a new form → headword lexicon into data/: the tab-separated sources compressed with
# zstd, the grouping table and the lexicon's README (sources, licences, attribution) as they are.
# The build turns data/ into share/pelvaro/lexique.bin (tools/generer_lexique.cpp).
#   scripts/importer-lexique.sh [DOSSIER]    (default: ../shared/lexique beside the project)
set -euo pipefail

cd "$(dirname "$0")/.."
source_dir=${1:-../shared/lexique}
for f in formes-lemmes.tsv lemmes-frequents.tsv regroupements.tsv README.md; do
    [ -f "$source_dir/$f" ] || { echo "importer-lexique: $source_dir/$f manque" >&2; exit 1; }
done
command -v zstd >/dev/null || bash scripts/install-deps.sh

mkdir -p data
for f in formes-lemmes.tsv lemmes-frequents.tsv; do
    # -19 with the size in the header: the generator unpacks it in one call.
    zstd -19 -q -f --content-size "$source_dir/$f" -o "data/$f.zst"
done
cp "$source_dir/regroupements.tsv" data/regroupements.tsv
cp "$source_dir/README.md" data/LISEZMOI-lexique.md
chmod 644 data/formes-lemmes.tsv.zst data/lemmes-frequents.tsv.zst data/regroupements.tsv data/LISEZMOI-lexique.md
du -ch data/formes-lemmes.tsv.zst data/lemmes-frequents.tsv.zst data/regroupements.tsv data/LISEZMOI-lexique.md
