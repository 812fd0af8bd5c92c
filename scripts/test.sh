#!/usr/bin/env bash
# Installs what is needed, builds Brisquel with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BRISQUEL_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISQUEL_TESTS=ON ${BRISQUEL_CMAKE_ARGS:-}
cmake --build "$BUILD" -j"$(nproc)"
# A real X server for the tests that need one (the movie player's rendering);
# the others choose the offscreen platform themselves.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
