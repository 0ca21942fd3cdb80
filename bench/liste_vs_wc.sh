#!/usr/bin/env bash
# pelvaro-liste against `LC_ALL=C wc -w` on the UTF-8 twin of the same text, side by side in one
# run (the runs alternate, so a busy machine slows both alike), on all.txt x20 (75 MB) and on
# all.txt (3.7 MB). The list is printed to /dev/null. Prints the medians, their ratios and the
# peak memory of pelvaro-liste, each with its target; "ok" or "MISSED" after each.
# Usage: bench/liste_vs_wc.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
runs=${2:-7}
big=${PELVARO_CORPUS_BIG:-$here/../../shared/corpus/big}
mapfile -t files < <("$here/corpus.sh" 20)
cat "${files[@]}" "$big/all.txt" "$big/all.utf8.txt" >/dev/null  # warm the page cache

exec /usr/bin/python3 - "$build/bin/pelvaro-liste" "$runs" "${files[0]}" "${files[1]}" \
    "$big/all.txt" "$big/all.utf8.txt" <<'EOF'
import os, statistics, subprocess, sys, time

liste, runs = sys.argv[1], int(sys.argv[2])
grand16, grand8, petit16, petit8 = sys.argv[3:7]

def mesurer(argv, env=None):
    """Wall seconds and CPU seconds of one run, output to /dev/null."""
    # posix_spawn (vfork) rather than fork, so that no copy of this script is timed.
    nul = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0), (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    t0 = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, env or os.environ, file_actions=nul)
    _, statut, ru = os.wait4(pid, 0)
    mur = time.perf_counter() - t0
    if os.waitstatus_to_exitcode(statut) != 0:
        sys.exit(f"failed: {' '.join(argv)}")
    return mur, ru.ru_utime + ru.ru_stime

def pic(argv):
    """Peak resident KiB of one run, from /usr/bin/time (a child's ru_maxrss would count this script)."""
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(r.stderr.strip().splitlines()[-1])

envc = dict(os.environ, LC_ALL="C")
cas = {
    "liste75": [liste, grand16], "wc75": ["wc", "-w", grand8],
    "liste4": [liste, petit16], "wc4": ["wc", "-w", petit8],
}
res = {k: [] for k in cas}
for _ in range(runs):
    for k, argv in cas.items():
        res[k].append(mesurer(argv, envc if k.startswith("wc") else None))

med = lambda k, i: statistics.median(r[i] for r in res[k])
def ligne(nom, valeur, cible, ok):
    print(f"{nom:<44} {valeur:<34} target {cible:<22} {'ok' if ok else 'MISSED'}")

print(f"medians of {runs} runs, wall time (CPU time in brackets)")
for taille, l, w, f in (("75 MB", "liste75", "wc75", grand16), ("3.7 MB", "liste4", "wc4", petit16)):
    print(f"  {taille}: pelvaro-liste {med(l, 0):.3f} s ({med(l, 1):.3f}), "
          f"wc -w {med(w, 0):.3f} s ({med(w, 1):.3f})")
r75 = med("liste75", 0) / med("wc75", 0)
r4 = med("liste4", 0) / med("wc4", 0)
ligne("75 MB pelvaro-liste / wc -w", f"{r75:.2f}x (CPU {med('liste75', 1) / med('wc75', 1):.2f}x)", "<= 0.8x", r75 <= 0.8)
ligne("3.7 MB pelvaro-liste / wc -w", f"{r4:.2f}x (CPU {med('liste4', 1) / med('wc4', 1):.2f}x)", "<= 2x", r4 <= 2)
t75, t4 = os.path.getsize(grand16), os.path.getsize(petit16)
p75, p4 = pic(cas["liste75"]) * 1024, pic(cas["liste4"]) * 1024
ligne("75 MB peak memory / file", f"{p75 / 2**20:.1f} MiB = {p75 / t75:.2f}x", "<= 1.15x", p75 <= 1.15 * t75)
ligne("3.7 MB peak memory", f"{p4 / 2**20:.1f} MiB", f"<= {(2 * t4 + 8 * 2**20) / 2**20:.1f} MiB (2x+8)",
      p4 <= 2 * t4 + 8 * 2**20)
EOF
