#!/usr/bin/env bash
# The desktop program on all.txt x20 (about 75 MB), offscreen, each figure beside its target:
#   loading into the main window   <= 1.3 x a bare QPlainTextEdit::setPlainText of the same text
#   command to ready list          <= 1.3 x pelvaro-liste on the same file (list to /dev/null)
#   peak memory of the program     <= 3 x the file
# Medians of RUNS runs (at least 5), the three programs taking turns. Each ratio is given on the
# wall clock and on CPU time (every thread of the process), the steadier one on a shared machine.
# Usage: bench/fenetre_vs_liste.sh [BUILD_DIR] [RUNS] [N]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
runs=${2:-5}
mapfile -t files < <("$here/corpus.sh" "${3:-20}")
texte=${files[0]}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
export QT_QPA_PLATFORM=offscreen

for _ in $(seq "$runs"); do
    /usr/bin/time -f '%e %U %S' -o "$out/t" "$build/bin/pelvaro-liste" "$texte" >/dev/null
    awk '{print $1}' "$out/t" >> "$out/liste"
    awk '{print $2 + $3}' "$out/t" >> "$out/liste-cpu"
    "$build/bin/pelvaro-bench-fenetre" --nu "$texte" 2>/dev/null > "$out/n"
    awk '/^bare/ {print $3}' "$out/n" >> "$out/nu"
    awk '/^bare/ {print $6}' "$out/n" >> "$out/nu-cpu"
    awk '/^peak/ {print $3}' "$out/n" >> "$out/nu-memoire"
    "$build/bin/pelvaro-bench-fenetre" "$texte" 2>/dev/null > "$out/f"
    awk '/^load/ {print $6}' "$out/f" >> "$out/chargement"
    awk '/^load/ {print $9}' "$out/f" >> "$out/chargement-cpu"
    awk '/^command/ {print $5}' "$out/f" >> "$out/pret"
    awk '/^command/ {print $8}' "$out/f" >> "$out/pret-cpu"
    awk '/^longest/ {print $(NF-1)}' "$out/f" >> "$out/attente"
    awk '/^peak memory  / {print $3}' "$out/f" >> "$out/memoire"
done
taille=$(stat -L -c %s "$texte")
tn=$(median < "$out/nu")
tc=$(median < "$out/chargement")
tp=$(median < "$out/pret")
tl=$(median < "$out/liste")
mm=$(median < "$out/memoire")
printf 'file: %s (%d bytes), medians of %d runs\n' "$texte" "$taille" "$runs"
ratio() { printf '%.3f s, %s %.3f s: %.2fx' "$1" "$2" "$3" "$(echo "$1 / $3" | bc -l)"; }
printf 'load into the main window:  %s  (target <= 1.3x)\n' "$(ratio "$tc" 'bare setPlainText' "$tn")"
printf '  cpu time:                  %s\n' "$(ratio "$(median < "$out/chargement-cpu")" 'bare' "$(median < "$out/nu-cpu")")"
printf 'command to ready list:      %s  (target <= 1.3x)\n' "$(ratio "$tp" 'pelvaro-liste' "$tl")"
printf '  cpu time:                  %s\n' "$(ratio "$(median < "$out/pret-cpu")" 'pelvaro-liste' "$(median < "$out/liste-cpu")")"
printf 'peak memory of the program: %.1f MB, file %.1f MB: %.2fx  (target <= 3x)\n' \
    "$(echo "$mm / 1048576" | bc -l)" "$(echo "$taille / 1048576" | bc -l)" "$(echo "$mm / $taille" | bc -l)"
printf '  (the bare setPlainText process alone: %.2fx)\n' "$(echo "$(median < "$out/nu-memoire") / $taille" | bc -l)"
printf 'longest wait for events:    %s ms\n' "$(median < "$out/attente")"
