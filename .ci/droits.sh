#!/usr/bin/env bash
# Runs the permission tests (GoogleTest suites named *Droits, which skip as root) as the user
# nobody, so that a protected file really is protected. The clone may sit in a folder nobody
# cannot enter: the test programs are copied to one it can. Fails when a test fails or skips.
# Usage: droits.sh BUILD_DIR...
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
    echo "droits.sh: not root; the permission tests already ran unprivileged in the suite"
    exit 0
fi

dossier=$(mktemp -d)
trap 'rm -rf "$dossier"' EXIT
chmod 755 "$dossier"

total=0
for build in "$@"; do
    for programme in "$build"/tests/test_*; do
        # Only GoogleTest programs, and only those that hold permission tests.
        grep -q -- "--gtest_list_tests" "$programme" || continue
        liste=$("$programme" --gtest_list_tests --gtest_filter='*Droits.*' | grep -c '^  ' || true)
        [ "$liste" -gt 0 ] || continue
        copie="$dossier/$(basename "$build")-$(basename "$programme")"
        cp "$programme" "$copie"
        chmod 755 "$copie"
        # Tests that run pelvaro-liste take a copy of it from the environment.
        liste_copie="$dossier/$(basename "$build")-pelvaro-liste"
        cp "$build/bin/pelvaro-liste" "$liste_copie"
        chmod 755 "$liste_copie"
        echo "--- $build/tests/$(basename "$programme") as nobody ($liste tests)"
        journal=$(cd "$dossier" && setpriv --reuid=nobody --regid=nogroup --clear-groups \
            env TMPDIR=/tmp PELVARO_LISTE="$liste_copie" "$copie" --gtest_filter='*Droits.*' 2>&1) || { echo "$journal"; exit 1; }
        echo "$journal" | grep -E '^\[ +(OK|FAILED|SKIPPED) +\]' || true
        if echo "$journal" | grep -q '^\[  SKIPPED \]'; then
            echo "droits.sh: a permission test skipped as nobody" >&2
            exit 1
        fi
        total=$((total + liste))
    done
done
if [ "$total" -eq 0 ]; then
    echo "droits.sh: no permission test found" >&2
    exit 1
fi
echo "droits.sh: $total permission tests passed as nobody"
