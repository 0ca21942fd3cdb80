#!/usr/bin/env bash
# The desktop program on all.txt x20 (about 75 MB), offscreen, each figure beside its target:
#   loading into the main window   <= 1.3 x a bare QPlainTextEdit::setPlainText of the same text
#   command to ready list          <= 1.3 x pelvaro-liste on the same file (list to /dev/null)
#   open -> vocabulary list usable <= 2 x pelvaro-liste on the same file: from the open command,
#                                  the list asked for as soon as the window offers it
#   peak memory of the program     <= 3 x the file, once the text is loaded and once the list is ready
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
    awk '/^longest wait for/ {print $(NF-1)}' "$out/f" >> "$out/attente"
    awk '/^longest wait while/ {print $(NF-1)}' "$out/f" >> "$out/attente-chargement"
    awk '/^peak memory  / {print $3}' "$out/f" >> "$out/memoire"
    awk '/^peak memory after the load/ {print $6}' "$out/f" >> "$out/memoire-chargement"
    "$build/bin/pelvaro-bench-fenetre" --liste "$texte" 2>/dev/null > "$out/o"
    awk '/^open to usable list/ {print $5}' "$out/o" >> "$out/ouverture"
    awk '/^open to usable list/ {print $8}' "$out/o" >> "$out/ouverture-cpu"
done
taille=$(stat -L -c %s "$texte")
tn=$(median < "$out/nu")
tc=$(median < "$out/chargement")
tp=$(median < "$out/pret")
tl=$(median < "$out/liste")
mm=$(median < "$out/memoire")
mc=$(median < "$out/memoire-chargement")
printf 'file: %s (%d bytes), medians of %d runs\n' "$texte" "$taille" "$runs"
# One line per target: name, measure, target, "ok" or "MISSED".
cible() {
    local ok
    ok=$(echo "$4 <= $5" | bc -l)
    printf '%-44s %-34s target %-22s %s\n' "$1" "$2" "$3" "$([ "$ok" = 1 ] && echo ok || echo MISSED)"
}
fois() { echo "$1 / $2" | bc -l; }
rt=$(fois "$tc" "$tn")
cible 'load into the main window (wall)' "$(printf '%.3f s, bare %.3f s: %.2fx' "$tc" "$tn" "$rt")" '<= 1.3x bare' "$rt" 1.3
rc=$(fois "$(median < "$out/chargement-cpu")" "$(median < "$out/nu-cpu")")
printf '  %-42s %.2fx\n' 'cpu time against bare' "$rc"
rp=$(fois "$tp" "$tl")
cible 'command to ready list (wall)' "$(printf '%.3f s, liste %.3f s: %.2fx' "$tp" "$tl" "$rp")" '<= 1.3x pelvaro-liste' "$rp" 1.3
printf '  %-42s %.2fx\n' 'cpu time against pelvaro-liste' \
    "$(fois "$(median < "$out/pret-cpu")" "$(median < "$out/liste-cpu")")"
ro=$(fois "$(median < "$out/ouverture")" "$tl")
cible '75 MB text: open -> vocabulary list usable' \
    "$(printf '%.3f s, liste %.3f s: %.2fx' "$(median < "$out/ouverture")" "$tl" "$ro")" '<= 2x pelvaro-liste' "$ro" 2
printf '  %-42s %.2fx\n' 'cpu time against pelvaro-liste' \
    "$(fois "$(median < "$out/ouverture-cpu")" "$(median < "$out/liste-cpu")")"
mo() { printf '%.1f MB: %.2fx the file' "$(echo "$1 / 1048576" | bc -l)" "$(fois "$1" "$taille")"; }
cible 'peak memory, text loaded' "$(mo "$mc")" '<= 3x the file' "$(fois "$mc" "$taille")" 3
cible 'peak memory, list ready' "$(mo "$mm")" '<= 3x the file' "$(fois "$mm" "$taille")" 3
printf '  %-42s %.2fx the file\n' 'the bare setPlainText process alone' "$(fois "$(median < "$out/nu-memoire")" "$taille")"
printf '  %-42s %s ms\n' 'longest wait for events (load)' "$(median < "$out/attente-chargement")"
printf '  %-42s %s ms\n' 'longest wait for events (list)' "$(median < "$out/attente")"
