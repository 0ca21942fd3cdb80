#!/usr/bin/env bash
# Reading texts in every form, with pelvaro-liste (list to /dev/null), runs alternated so that a
# busy machine slows all alike: UTF-8 against UTF-16 (75 MB), 1,000 files against one file
# (180 MB), the 2.24 GB text, and the hostile texts (320 KB of marks, 198 MB without a space).
# Prints medians with a target and "ok" or "MISSED" after each.
# Usage: bench/lecture.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
runs=${2:-5}
mapfile -t x20 < <("$here/corpus.sh" 20)
mapfile -t x48 < <("$here/corpus.sh" 48)
mapfile -t x600 < <("$here/corpus.sh" 600)
mille=$("$here/fichiers.sh" 48)
mapfile -t hostiles < <("$here/hostiles.sh")

exec /usr/bin/python3 - "$build/bin/pelvaro-liste" "$runs" "${x20[0]}" "${x20[1]}" "${x48[0]}" "$mille" \
    "${x600[0]}" "${hostiles[@]}" <<'PY'
import glob, os, statistics, subprocess, sys, time

liste, runs = sys.argv[1], int(sys.argv[2])
u16, u8, un, mille, geant, tabs, marques = sys.argv[3:10]
fichiers = sorted(glob.glob(os.path.join(mille, "*.txt")))

def mesurer(argv):
    """Wall seconds and peak resident KiB of one run (GNU time), output to /dev/null."""
    t0 = time.perf_counter()
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    mur = time.perf_counter() - t0
    if r.returncode != 0:
        sys.exit(f"failed: {' '.join(argv[:3])}: {r.stderr}")
    return mur, int(r.stderr.strip().splitlines()[-1])

def ligne(nom, valeur, cible, ok):
    print(f"{nom:<44} {valeur:<34} target {cible:<22} {'ok' if ok else 'MISSED'}")

def alterner(cas, n):
    res = {k: [] for k in cas}
    for _ in range(n):
        for k, argv in cas.items():
            res[k].append(mesurer(argv))
    return {k: (statistics.median(r[0] for r in v), max(r[1] for r in v)) for k, v in res.items()}

for f in (u16, u8, un, geant, tabs, marques, *fichiers):
    with open(f, "rb") as g:  # warm the page cache
        while g.read(1 << 24):
            pass

print(f"medians of {runs} runs, wall time; peak memory the highest of the runs")
m = alterner({"utf16": [liste, u16], "utf8": [liste, u8]}, runs)
print(f"  75 MB: UTF-16 {m['utf16'][0]:.3f} s ({m['utf16'][1] / 1024:.1f} MiB), "
      f"UTF-8 {m['utf8'][0]:.3f} s ({m['utf8'][1] / 1024:.1f} MiB)")
r = m["utf8"][0] / m["utf16"][0]
ligne("75 MB UTF-8 / UTF-16 time", f"{r:.2f}x", "<= 1.1x", r <= 1.1)
p = m["utf8"][1] / m["utf16"][1]
ligne("75 MB UTF-8 / UTF-16 peak memory", f"{p:.2f}x", "<= 1.1x", p <= 1.1)

m = alterner({"un": [liste, un], "mille": [liste] + fichiers}, runs)
print(f"  180 MB: one file {m['un'][0]:.3f} s, 1,000 files {m['mille'][0]:.3f} s")
r = m["mille"][0] / m["un"][0]
ligne("180 MB 1,000 files / one file time", f"{r:.2f}x", "<= 1.1x", r <= 1.1)

m = alterner({"geant": [liste, geant]}, max(1, runs // 2))
t, pic = m["geant"]
ligne("2.24 GB text time", f"{t:.2f} s", "<= 3 s", t <= 3)
ligne("2.24 GB text peak memory", f"{pic / 1024:.1f} MiB", "<= 16 MiB", pic <= 16 * 1024)

m = alterner({"tabs": [liste, tabs], "marques": [liste, marques]}, max(1, runs // 2))
ligne("198 MB separated by tabs: time", f"{m['tabs'][0]:.2f} s", "-", True)
ligne("198 MB separated by tabs: peak memory", f"{m['tabs'][1] / 1024:.1f} MiB", "<= 32 MiB", m["tabs"][1] <= 32 * 1024)
ligne("320 KB letter with 160,000 marks: time", f"{m['marques'][0]:.3f} s", "<= 0.1 s", m["marques"][0] <= 0.1)
ligne("320 KB letter with 160,000 marks: memory", f"{m['marques'][1] / 1024:.1f} MiB", "<= 16 MiB",
      m["marques"][1] <= 16 * 1024)
PY
