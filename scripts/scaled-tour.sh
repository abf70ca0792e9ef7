#!/usr/bin/env bash
# Runs the guide's tour at other display scales and keeps its screenshots:
#
#   scripts/scaled-tour.sh [build folder] [percent ...]
#
# Each scale (150 and 200 by default) runs tests/scenarios/tour_guide.scn
# through the scenario driver with BRISQUEL_SCALE set, on a data folder of its
# own, and writes the pictures to <build>/tests/scenarios/shots_<percent>/.
# The tour's points and sizes are at 100 %; the driver scales them.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
root=$(dirname "$here")
build=$(realpath "${1:-$root/build}")
shift || true
percents=("$@")
[ ${#percents[@]} -gt 0 ] || percents=(150 200)
driver="$build/tools/scenario/brisquel_scenario"
for pct in "${percents[@]}"; do
  factor=$(awk -v p="$pct" 'BEGIN { printf "%g", p / 100 }')
  data="$build/tests/scenarios/data/tour_guide_$pct"
  shots="$build/tests/scenarios/shots_$pct"
  rm -rf "$data" "$shots"
  BRISQUEL_SCALE=$factor "$driver" "$root/tests/scenarios/tour_guide.scn" "$data" "$shots" | tail -n 1
  echo "$pct %: $(ls "$shots" | wc -l) screenshots in $shots"
done
