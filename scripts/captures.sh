#!/usr/bin/env bash
# Screenshots of each window at the design size and at 200 % (QT_SCALE_FACTOR=2) on a
# 1600 x 1000 screen under Xvfb, into docs/captures/, so that the next change can be compared by
# eye. Needs xvfb (xvfb-run). Usage: scripts/captures.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target pelvaro-captures -j2 >/dev/null
programme="$build/bin/pelvaro-captures"
sortie=docs/captures
mkdir -p "$sortie"
for echelle in 1 2; do
    xvfb-run -a -s "-screen 0 1600x1000x24" \
        env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$echelle LANG=C.UTF-8 "$programme" "$sortie" "${echelle}00"
done
# The two pictures the README shows are the design-size ones.
cp "$sortie/principale-100.png" docs/fenetre-principale.png
cp "$sortie/vocabulaire-100.png" docs/fenetre-vocabulaire.png
