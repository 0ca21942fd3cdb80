#!/usr/bin/env bash
# A TEI edition of about 75 MB (the Herodotus of ../shared/corpus/tei, its body repeated 25
# times, made once in bench/out) against the text it yields written as UTF-8, with pelvaro-liste
# (list to /dev/null), runs alternated: wall time and peak memory, medians of RUNS runs.
# Target: the edition at most 1.5x the time of its text, and peak memory as for plain texts
# (at most 1.5x its text's too).
# Usage: bench/tei.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
runs=${2:-5}
source_tei=${PELVARO_CORPUS_TEI:-$here/../../shared/corpus/tei}/tlg0016.tlg001.perseus-grc2.xml
out=$here/out
mkdir -p "$out"
if [ ! -s "$source_tei" ]; then
    echo "TEI edition absent ($source_tei): skipped"
    exit 0
fi
edition=$out/herodote-x25.xml
texte=$out/herodote-x25.txt
if [ ! -s "$edition" ]; then
    /usr/bin/python3 - "$source_tei" "$edition.tmp" <<'PY'
import sys
s = open(sys.argv[1], encoding="utf-8").read()
debut = s.index("<body>") + len("<body>")
fin = s.index("</body>")
with open(sys.argv[2], "w", encoding="utf-8") as f:
    f.write(s[:debut])
    for _ in range(25):
        f.write(s[debut:fin])
    f.write(s[fin:])
PY
    mv "$edition.tmp" "$edition"
fi
if [ ! -s "$texte" ] || [ "$texte" -ot "$edition" ]; then
    "$build/bin/pelvaro-bench-texte-tei" "$edition" "$texte.tmp"
    mv "$texte.tmp" "$texte"
fi

exec /usr/bin/python3 - "$build/bin/pelvaro-liste" "$runs" "$edition" "$texte" <<'PY'
import os, statistics, subprocess, sys, time

liste, runs, edition, texte = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]

def mesurer(argv):
    t0 = time.perf_counter()
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    mur = time.perf_counter() - t0
    if r.returncode != 0:
        sys.exit(f"failed: {' '.join(argv[:3])}: {r.stderr}")
    return mur, int(r.stderr.strip().splitlines()[-1])

res = {"tei": [], "texte": []}
for _ in range(runs):
    res["tei"].append(mesurer([liste, edition]))
    res["texte"].append(mesurer([liste, texte]))
tt = statistics.median(m for m, _ in res["tei"])
tx = statistics.median(m for m, _ in res["texte"])
mt = statistics.median(k for _, k in res["tei"])
mx = statistics.median(k for _, k in res["texte"])
mo = os.path.getsize(edition) / 1e6, os.path.getsize(texte) / 1e6
print(f"edition {mo[0]:.0f} MB of XML, its text {mo[1]:.0f} MB of UTF-8")
def ligne(nom, valeur, cible, ok):
    print(f"{nom:<44} {valeur:<34} target {cible:<22} {'ok' if ok else 'MISSED'}")
ligne("TEI edition / its text, wall", f"{tt:.2f} / {tx:.2f} s = {tt / tx:.2f}x", "<= 1.5x", tt <= 1.5 * tx)
ligne("TEI edition / its text, peak", f"{mt // 1024} / {mx // 1024} MB = {mt / mx:.2f}x", "<= 1.5x", mt <= 1.5 * mx)
PY
