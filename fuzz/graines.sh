#!/usr/bin/env bash
# Seeds for the fuzzer: the corpus texts cut into pieces of at most 4 KB, in the encodings
# the loader tells apart (UTF-16 LE behind its mark, without it, big-endian; UTF-8 with and
# without its mark). Mostly small pieces: the cost of a run grows with its input, and the
# fuzzer lengthens inputs itself.
# Usage: graines.sh CORPUS_DIR OUT_DIR
set -euo pipefail
corpus=$1
sortie=$2
rm -rf "$sortie"
mkdir -p "$sortie"
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT

n=0
garder() {  # garder PREFIX FILE: one seed from a piece, behind PREFIX (printf escapes)
    n=$((n + 1))
    { printf "$1"; cat "$2"; } >"$sortie/$(printf 'g%05d' $n)"
}

for texte in "$corpus"/*.txt; do
    rm -f "$travail"/p*
    # Every fifth piece of 256 units.
    tail -c +3 "$texte" | split -b 512 -a 4 - "$travail/p"
    i=0
    for piece in "$travail"/p*; do
        i=$((i + 1))
        [ $((i % 5)) -eq 1 ] || continue
        case $((i % 4)) in
            0|1) garder '\xff\xfe' "$piece" ;;
            2) garder '' "$piece" ;;
            3) dd if="$piece" conv=swab status=none of="$travail/swab" && garder '\xfe\xff' "$travail/swab" ;;
        esac
    done
done

utf8="$corpus/big/all.utf8.txt"
if [ -f "$utf8" ]; then
    rm -f "$travail"/p*
    head -c 200000 "$utf8" | split -b 400 -a 4 - "$travail/p"
    i=0
    for piece in "$travail"/p*; do
        i=$((i + 1))
        [ $((i % 3)) -eq 1 ] || continue
        if [ $((i % 2)) -eq 0 ]; then garder '\xef\xbb\xbf' "$piece"; else garder '' "$piece"; fi
    done
fi
echo "graines.sh: $n seeds in $sortie"
