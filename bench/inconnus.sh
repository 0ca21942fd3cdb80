#!/usr/bin/env bash
# Makes inconnus.txt (made once, kept in bench/out): 1.5 million distinct made-up Greek forms,
# each once, about 25 MB of UTF-8. Stems of random letters with the endings of real inflections,
# so that the lexicon lacks nearly all of them and the guesser tries, and mostly finds, a rule
# for each. Usage: bench/inconnus.sh   (prints the path)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$here/out
mkdir -p "$out"
if [ ! -s "$out/inconnus.txt" ]; then
    /usr/bin/python3 - "$out/inconnus.tmp" <<'PY'
import random, sys
random.seed(20240601)
lettres = "αβγδεζηθικλμνξοπρστυφχψω"
fins = ["ος", "ον", "ου", "ῳ", "οι", "ων", "οις", "ους", "η", "ης", "ῃ", "ην", "αι", "ας",
        "ει", "ειν", "ουσι", "ομεν", "ετε", "σαν", "σας", "σε", "θη", "θεις", "μενος", "μενον",
        "ντος", "ντες", "σαι", "σω", "ικος", "ικον", "ευς", "εως", "ματα", "σις", "τωρ"]
vues = set()
mots = []
while len(mots) < 1_500_000:
    mot = "".join(random.choice(lettres) for _ in range(random.randint(4, 7))) + random.choice(fins)
    if mot not in vues:
        vues.add(mot)
        mots.append(mot)
with open(sys.argv[1], "w", encoding="utf-8") as f:
    for i in range(0, len(mots), 12):
        f.write(" ".join(mots[i:i + 12]) + "\n")
PY
    mv "$out/inconnus.tmp" "$out/inconnus.txt"
fi
echo "$out/inconnus.txt"
