#!/usr/bin/env bash
# Runs the user guide's tour (tests/scenarios/tour_guide.scn) and writes its
# screenshots into docs/guide/, the pictures that docs/guide.md shows.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target brisquel_scenario -j2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p docs/guide
rm -f docs/guide/*.png
./build/tools/scenario/brisquel_scenario tests/scenarios/tour_guide.scn "$data/tour" docs/guide
