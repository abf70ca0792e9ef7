#!/usr/bin/env bash
# Long fuzzing: runs every libFuzzer target for the given CPU time each, seeded
# with its corpus kept in tests/<folder>/corpus_<name>/, and adds the inputs
# that reach new coverage to that corpus. Findings (crashing inputs) are kept
# in build-san/fuzz-long/findings/<target>/ and listed; each must be fixed and
# its input added to the corpus as a seed.
#   scripts/fuzz-long.sh [CPU seconds per target] [target ...]   (default 1800, all)
# The budget is processor time, not wall time: on a busy machine a target is
# run again (resuming from its corpus) until it has used its share. Set
# FUZZ_NICE=19 to fuzz only with otherwise idle processor time.
# Figures go to docs/fuzzing.md.
# The targets that write files (databases, the form cache) flush them; their
# scratch folders go to /dev/shm when TMPDIR is unset, so that they fuzz
# instead of waiting for the disk.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
seconds=${1:-1800}
shift || true
CC=clang CXX=clang++ cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug \
  -DBRISQUEL_SANITIZE=ON -DBRISQUEL_FUZZ=ON >/dev/null
mapfile -t sources < <(ls tests/*/fuzz_*.cpp)
targets=()
for src in "${sources[@]}"; do
  name=$(basename "$src" .cpp)
  if [ $# -eq 0 ] || printf '%s\n' "$@" | grep -qx "$name"; then targets+=("$src"); fi
done
[ ${#targets[@]} -gt 0 ] || { echo "no such fuzz target" >&2; exit 1; }
names=()
for src in "${targets[@]}"; do names+=("$(basename "$src" .cpp)"); done
cmake --build build-san -j2 --target "${names[@]}"

work=build-san/fuzz-long
doc=docs/fuzzing.md
[ -f "$doc" ] || printf '# Long fuzzing runs\n\nEach line is one target run by `scripts/fuzz-long.sh` (clang, AddressSanitizer and\nUndefinedBehaviorSanitizer, libFuzzer). Executions are libFuzzer'"'"'s count\nover the run; coverage and features are those of the kept corpus after the\nrun, as libFuzzer'"'"'s merge counts them; "added" counts the inputs merged into\nthe kept corpus.\n\n| Date | Target | CPU seconds | Executions | Coverage (edges) | Features | Corpus added | Findings |\n|---|---|---|---|---|---|---|---|\n' >"$doc"
found=0
for src in "${targets[@]}"; do
  name=$(basename "$src" .cpp)
  short=${name#fuzz_}
  kept=$(dirname "$src")/corpus_$short
  mkdir -p "$kept" "$work/$name/new" "$work/findings/$name"
  # Findings of earlier runs (fixed or not) stay where they are; only this
  # run's new ones are counted.
  earlier=$(ls "$work/findings/$name" | wc -l)
  log=$work/$name/log.txt
  before=$(ls "$kept" | wc -l)
  : >"$log"
  used=0
  execs=0
  # Each round runs for the remaining budget in wall seconds; what it actually
  # used of the processor is read back from the shell's timing of the child.
  while [ "$used" -lt "$seconds" ]; do
    left=$((seconds - used))
    [ "$left" -ge 10 ] || left=10
    TIMEFORMAT='%U %S'
    cpu=$( { time ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      nice -n "${FUZZ_NICE:-0}" build-san/tests/$name -max_total_time="$left" -rss_limit_mb=2048 \
      -timeout=10 -print_final_stats=1 -artifact_prefix="$work/findings/$name/" \
      "$work/$name/new" "$kept" >>"$log" 2>&1 || true; } 2>&1 )
    spent=$(echo "$cpu" | awk '{ printf "%d", $1 + $2 + 0.5 }')
    used=$((used + spent))
    round=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo 0)
    execs=$((execs + round))
    echo "$name: $used of $seconds CPU seconds used"
    [ "$(ls "$work/findings/$name" | wc -l)" -eq "$earlier" ] || break
    # A round that could not run at all would otherwise repeat for ever.
    [ "$spent" -gt 0 ] || { echo "$name: the fuzzer did not run (see $log)" >&2; break; }
  done
  # Keep only the new inputs that add coverage to the kept corpus.
  build-san/tests/$name -merge=1 "$kept" "$work/$name/new" >>"$log" 2>&1 || true
  rm -rf "$work/$name/new"
  added=$(( $(ls "$kept" | wc -l) - before ))
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo '?')
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo '?')
  findings=$(( $(ls "$work/findings/$name" | wc -l) - earlier ))
  found=$((found + findings))
  echo "| $(date -u '+%Y-%m-%d') | $name | $used | $execs | $cov | $ft | $added | $findings |" >>"$doc"
  echo "$name: $execs executions, cov $cov, ft $ft, $added inputs added, $findings findings"
  [ "$findings" -eq 0 ] || ls -t "$work/findings/$name" | head -n "$findings" || true
done
[ $found -eq 0 ]
