#!/usr/bin/env bash
# Makes the benchmark texts from ../shared/corpus/big, each made once and kept in bench/out:
#   all-xN.txt       all.txt repeated N times behind one FF FE mark (UTF-16 LE)
#   all-xN.utf8.txt  all.utf8.txt repeated N times (UTF-8, no mark)
# Usage: bench/corpus.sh N   (prints the two paths)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
big=${PELVARO_CORPUS_BIG:-$here/../../shared/corpus/big}
n=${1:?N}
out=$here/out
mkdir -p "$out"
utf16=$out/all-x$n.txt
utf8=$out/all-x$n.utf8.txt
if [ ! -s "$utf16" ]; then
    { printf '\xff\xfe'; for _ in $(seq "$n"); do tail -c +3 "$big/all.txt"; done; } > "$utf16.tmp"
    mv "$utf16.tmp" "$utf16"
fi
if [ ! -s "$utf8" ]; then
    for _ in $(seq "$n"); do cat "$big/all.utf8.txt"; done > "$utf8.tmp"
    mv "$utf8.tmp" "$utf8"
fi
echo "$utf16"
echo "$utf8"
