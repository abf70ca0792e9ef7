#!/usr/bin/env bash
# Installs what is needed, builds Brisquel and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target brisquel -j"$(nproc)"
exec ./build/brisquel
