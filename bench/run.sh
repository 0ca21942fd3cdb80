#!/usr/bin/env bash
# All benchmarks. Usage: bench/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
mapfile -t files < <("$here/corpus.sh" 20)
echo "== phases of a build on ${files[0]}"
"$build/bin/pelvaro-bench-phases" "${files[0]}"
echo "== pelvaro-liste against wc -w"
"$here/liste_vs_wc.sh" "$build"
if [ -x "$build/bin/pelvaro-bench-fenetre" ]; then
    echo "== the vocabulary window against pelvaro-liste"
    "$here/fenetre_vs_liste.sh" "$build"
fi
