#!/usr/bin/env bash
# The lemma list of 1.5 million distinct forms the lexicon lacks (bench/inconnus.sh: each one
# guessed), against the form list of the same text: CPU time and peak memory of pelvaro-liste,
# the best of RUNS runs each. Target: at most 4x the form list's for both.
# Usage: bench/inconnus_lemmes.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
runs=${2:-3}
texte=$("$here/inconnus.sh")
liste=$build/bin/pelvaro-liste
export PELVARO_LEXIQUE=${PELVARO_LEXIQUE:-$build/share/pelvaro/lexique.bin}
mesurer() {  # prints "cpu_seconds peak_kib" of the best run
    for _ in $(seq "$runs"); do
        /usr/bin/time -f "%U %S %M" "$liste" "$texte" "$@" 2>&1 >/dev/null | tail -1
    done | awk '{c = $1 + $2; if (NR == 1 || c < bc) bc = c; if (NR == 1 || $3 < bm) bm = $3} END {printf "%.2f %d\n", bc, bm}'
}
read -r fc fm < <(mesurer)
read -r lc lm < <(mesurer --lemmes)
awk -v fc="$fc" -v fm="$fm" -v lc="$lc" -v lm="$lm" 'BEGIN {
    printf "%-44s %-34s target %-22s %s\n", "1.5 M guessed forms: lemma / form list CPU", sprintf("%.1f / %.1f s = %.1fx", lc, fc, lc / fc), "<= 4x", (lc <= 4 * fc ? "ok" : "MISSED")
    printf "%-44s %-34s target %-22s %s\n", "1.5 M guessed forms: lemma / form list peak", sprintf("%d / %d MB = %.1fx", lm / 1024, fm / 1024, lm / fm), "<= 4x", (lm <= 4 * fm ? "ok" : "MISSED")
}'
