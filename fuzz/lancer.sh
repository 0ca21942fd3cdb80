#!/usr/bin/env bash
# make fuzz: builds the fuzz target with clang (libFuzzer, ASan, UBSan) in its own build folder
# and runs it on seeds cut from the shared corpus. Inputs that break it are saved in
# fuzz/regressions/, which the ordinary `make test` replays.
# FUZZ_SECONDS (default 300) bounds the run; FUZZ_JOBS (default 1) runs that many in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."
secondes=${FUZZ_SECONDS:-300}
travaux=${FUZZ_JOBS:-1}
build=${FUZZ_BUILD_DIR:-build-fuzz}
corpus=${PELVARO_CORPUS_DIR:-../shared/corpus}

# clang and its runtime (libFuzzer and the sanitizers): only this target needs them, so they
# are not among the CI's dependencies.
manquants=()
for p in clang libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
done
if [ ${#manquants[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "fuzz: installing ${manquants[*]}"
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${manquants[@]}" ||
        { "${sudo[@]}" apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${manquants[@]}"; }
fi

lanceur=()
command -v ccache >/dev/null && lanceur=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPELVARO_FUZZ=ON \
    -DPELVARO_BUILD_UI=OFF -DPELVARO_BUILD_TESTS=OFF "${lanceur[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target pelvaro-fuzz pelvaro-fuzz-lexique

bash fuzz/graines.sh "$corpus" "$build/graines"
mkdir -p "$build/corpus" fuzz/regressions
regressions=$(pwd)/fuzz/regressions
# No fill of new blocks and short allocation stacks: several times more runs per second.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:max_malloc_fill_size=0:malloc_context_size=8
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
options=(-max_len=4096 -max_total_time="$secondes" -artifact_prefix="$regressions/" -print_final_stats=1)
if [ "$travaux" -gt 1 ]; then
    options+=(-jobs="$travaux" -workers="$travaux")
fi
# From the build folder, where the parallel jobs leave their fuzz-N.log files.
cd "$build"
./bin/pelvaro-fuzz "${options[@]}" corpus graines
# The lexicon's files and the user's tables, from the saved inputs in fuzz/lexique/ (their
# breakers are saved there too, and replayed by make test).
mkdir -p corpus-lexique
options[2]=-artifact_prefix="$regressions/../lexique/"
./bin/pelvaro-fuzz-lexique "${options[@]}" corpus-lexique "$regressions/../lexique"
