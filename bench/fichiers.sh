#!/usr/bin/env bash
# Makes bench/out/mille-xN/: all.txt repeated N times, cut at line ends into 1,000 files of
# about the same size, each behind its own FF FE mark (UTF-16 LE), named 0000.txt to 0999.txt
# so that their order is the order of the text. Made once and kept.
# Usage: bench/fichiers.sh N   (prints the folder)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
n=${1:?N}
mapfile -t files < <("$here/corpus.sh" "$n")
dir=$here/out/mille-x$n
if [ ! -s "$dir/0999.txt" ]; then
    rm -rf "$dir.tmp"
    mkdir -p "$dir.tmp"
    /usr/bin/python3 - "${files[0]}" "$dir.tmp" <<'PY'
import os, sys
source, dest = sys.argv[1], sys.argv[2]
with open(source, "rb") as f:
    donnees = f.read()[2:]
fin_ligne = "\r\n".encode("utf-16-le")
debut, total = 0, len(donnees)
for i in range(1000):
    if i == 999:
        fin = total
    else:
        fin = max(debut, total * (i + 1) // 1000)
        fin -= fin % 2
        k = donnees.find(fin_ligne, fin)
        while k >= 0 and k % 2:
            k = donnees.find(fin_ligne, k + 1)
        fin = total if k < 0 else k + 4
    with open(os.path.join(dest, f"{i:04d}.txt"), "wb") as g:
        g.write(b"\xff\xfe" + donnees[debut:fin])
    debut = fin
PY
    rm -rf "$dir"
    mv "$dir.tmp" "$dir"
fi
echo "$dir"
