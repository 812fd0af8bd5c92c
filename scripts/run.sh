#!/usr/bin/env bash
# Installs what is needed, builds Brisquel and starts it with the given packages.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
BUILD=${BRISQUEL_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target brisquel
exec "$BUILD/src/brisquel" "$@"
