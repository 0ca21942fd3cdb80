#!/usr/bin/env bash
# All benchmarks; each target line ends with "ok" or "MISSED". Usage: bench/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
big=${PELVARO_CORPUS_BIG:-$here/../../shared/corpus/big}
mapfile -t files < <("$here/corpus.sh" 20)

echo "== phases of a build on $big/all.txt (median CPU of 7 runs)"
for _ in $(seq 7); do "$build/bin/pelvaro-bench-phases" "$big/all.txt"; done > "$build/phases.txt"
for phase in read+scan table orders writers; do
    awk -v p="$phase" '$1 == p {print $6}' "$build/phases.txt" | sort -g |
        awk -v p="$phase" '{a[NR]=$1} END {printf "  %-9s %6.1f ms CPU\n", p, a[int((NR+1)/2)]}'
done
awk '$1 == "table" {print $6}' "$build/phases.txt" | sort -g | awk '{a[NR]=$1} END {
    m = a[int((NR+1)/2)]
    printf "%-44s %-34s target %-22s %s\n", "3.7 MB table phase (CPU)", sprintf("%.1f ms", m), "<= 12 ms", (m <= 12 ? "ok" : "MISSED")
}'
echo "== phases of a build on ${files[0]}"
"$build/bin/pelvaro-bench-phases" "${files[0]}"

echo "== the list of ${files[0]} as a workbook (.xlsx)"
"$build/bin/pelvaro-bench-classeur" "${files[0]}" 7

if [ -x "$build/bin/pelvaro-bench-lemmes" ]; then
    echo "== lexicon load and the lemma list against the form list of ${files[0]}"
    "$build/bin/pelvaro-bench-lemmes" "$build/share/pelvaro/lexique.bin" "${files[0]}" 5
fi

echo "== the lemma list of 1.5 million distinct unknown forms against their form list"
"$here/inconnus_lemmes.sh" "$build" 3

echo "== pelvaro-liste against wc -w"
"$here/liste_vs_wc.sh" "$build"

echo "== reading: UTF-8 against UTF-16, many files against one, the 2.24 GB text, hostile texts"
"$here/lecture.sh" "$build"

echo "== a TEI edition of 75 MB against the text it yields"
"$here/tei.sh" "$build"

if [ -x "$build/bin/pelvaro-bench-annulation" ]; then
    echo "== closing the vocabulary window during a build of ${files[0]}"
    "$build/bin/pelvaro-bench-annulation" "${files[0]}" 40
fi
if [ -x "$build/bin/pelvaro-bench-fenetre" ]; then
    echo "== the vocabulary window against pelvaro-liste"
    "$here/fenetre_vs_liste.sh" "$build"
fi
if [ -x "$build/bin/pelvaro-bench-concordance" ]; then
    echo "== search bar and concordance window on ${files[0]}"
    QT_QPA_PLATFORM=offscreen "$build/bin/pelvaro-bench-concordance" "${files[0]}"
fi
if [ -x "$build/bin/pelvaro-bench-fenetre-lemmes" ]; then
    echo "== lemma window after the form list of ${files[0]}"
    QT_QPA_PLATFORM=offscreen "$build/bin/pelvaro-bench-fenetre-lemmes" "${files[0]}"
fi
if [ -x "$build/bin/pelvaro-bench-statistiques" ]; then
    echo "== statistics window and a tergo order on ${files[0]}"
    QT_QPA_PLATFORM=offscreen "$build/bin/pelvaro-bench-statistiques" "${files[0]}"
fi
