#!/usr/bin/env bash
# The vocabulary window on all.txt x5 (about 19 MB) against pelvaro-liste on the same file.
# Target: command to ready at most twice pelvaro-liste's time plus 0.3 s; loading in a few seconds.
# Usage: bench/fenetre_vs_liste.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
runs=${2:-5}
mapfile -t files < <("$here/corpus.sh" 5)
texte=${files[0]}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

for _ in $(seq "$runs"); do
    t0=$(date +%s.%N)
    "$build/bin/pelvaro-liste" "$texte" --codes "$out/c.txt" --ecraser >/dev/null 2>&1
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l >> "$out/liste"
    QT_QPA_PLATFORM=offscreen "$build/bin/pelvaro-bench-fenetre" "$texte" 2>/dev/null > "$out/f"
    awk '/^load/ {print $(NF-1)}' "$out/f" >> "$out/chargement"
    awk '/^command/ {print $5}' "$out/f" >> "$out/pret"
    awk '/^longest/ {print $(NF-1)}' "$out/f" >> "$out/attente"
done
tl=$(median < "$out/liste")
tp=$(median < "$out/pret")
printf 'file: %s (%d bytes)\n' "$texte" "$(stat -c %s "$texte")"
printf 'load into the main window: %.3f s (median of %d)\n' "$(median < "$out/chargement")" "$runs"
printf 'command to ready:          %.3f s (median)\n' "$tp"
printf 'pelvaro-liste:             %.3f s (median)\n' "$tl"
printf 'limit 2 x liste + 0.3 s:   %.3f s\n' "$(echo "2 * $tl + 0.3" | bc -l)"
printf 'longest wait for events:   %s ms (median)\n' "$(median < "$out/attente")"
