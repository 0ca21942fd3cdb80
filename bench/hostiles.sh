#!/usr/bin/env bash
# Makes the hostile benchmark texts, each made once and kept in bench/out:
#   tabulations.txt  all.utf8.txt with every space and line end turned into a tab, repeated up
#                    to about 198 MB (a text with no space nor line feed at all)
#   marques.txt      one letter followed by 80,000 iota subscripts and 80,000 acute accents
#                    (UTF-16 LE, 320 KB): marks that normalisation would have to reorder
# Usage: bench/hostiles.sh   (prints the two paths)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
big=${PELVARO_CORPUS_BIG:-$here/../../shared/corpus/big}
out=$here/out
mkdir -p "$out"
if [ ! -s "$out/tabulations.txt" ]; then
    tr ' \r\n' '\t\t\t' < "$big/all.utf8.txt" > "$out/tab1.tmp"
    for _ in $(seq 55); do cat "$out/tab1.tmp"; done > "$out/tabulations.tmp"
    rm "$out/tab1.tmp"
    mv "$out/tabulations.tmp" "$out/tabulations.txt"
fi
if [ ! -s "$out/marques.txt" ]; then
    /usr/bin/python3 -c "
import sys
t = 'α' + '\u0345' * 80000 + '\u0301' * 80000 + ' λόγος\r\n'
open(sys.argv[1], 'wb').write(b'\xff\xfe' + t.encode('utf-16-le'))" "$out/marques.txt"
fi
echo "$out/tabulations.txt"
echo "$out/marques.txt"
