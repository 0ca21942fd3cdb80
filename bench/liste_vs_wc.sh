#!/usr/bin/env bash
# pelvaro-liste on all.txt x20 (UTF-16) against `LC_ALL=C wc -w` on its UTF-8 twin, in one run.
# Prints the median wall time of each, their ratio, and pelvaro-liste's peak memory.
# Usage: bench/liste_vs_wc.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
runs=${2:-7}
liste=$build/bin/pelvaro-liste
mapfile -t files < <("$here/corpus.sh" 20)
utf16=${files[0]}
utf8=${files[1]}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Wall seconds of one run of "$@", output discarded.
chrono() {
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

cat "$utf16" "$utf8" >/dev/null  # warm the page cache
: > "$out/liste" && : > "$out/wc"
for _ in $(seq "$runs"); do
    chrono "$liste" "$utf16" --codes "$out/codes.txt" --ecraser >> "$out/liste"
    chrono env LC_ALL=C wc -w "$utf8" >> "$out/wc"
done
tl=$(median < "$out/liste")
tw=$(median < "$out/wc")
peak_kb=$(/usr/bin/time -f %M "$liste" "$utf16" --codes "$out/codes.txt" --ecraser 2>&1 >/dev/null | tail -1)
size=$(stat -c %s "$utf16")
printf 'file: %s (%d bytes)\n' "$utf16" "$size"
printf 'pelvaro-liste: %.3f s (median of %d)\n' "$tl" "$runs"
printf 'wc -w:         %.3f s (median of %d)\n' "$tw" "$runs"
printf 'ratio:         %.2f (target <= 2)\n' "$(echo "$tl / $tw" | bc -l)"
printf 'peak memory:   %d KiB = %.2f x file size (target <= 2)\n' "$peak_kb" "$(echo "$peak_kb * 1024 / $size" | bc -l)"
