#!/usr/bin/env bash
# Long run of the kill harness: a child process doing random record operations
# on three databases is killed (SIGKILL) again and again, and every database is
# checked against its state before and after the interrupted operation.
#   scripts/kill-harness.sh [kills] [seed]     (default 10000 kills)
# Builds test_crash in build/ and appends the figures to docs/crash-consistency.md.
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-10000}
seed=${2:-$(date +%s)}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target test_crash
report=$(mktemp)
trap 'rm -f "$report"' EXIT
status=0
BRISQUEL_KILLS=$kills BRISQUEL_KILL_SEED=$seed BRISQUEL_KILL_REPORT=$report \
  build/tests/test_crash --gtest_filter='KillHarness.*' || status=$?
figures=$(cat "$report" 2>/dev/null || echo "no figures (the run failed early)")
result=$([ $status -eq 0 ] && echo passed || echo FAILED)
doc=docs/crash-consistency.md
if [ ! -f "$doc" ]; then
  cat >"$doc" <<'HEAD'
# Crash consistency: kill harness runs

Each line is one run of `scripts/kill-harness.sh` (the short run inside the
test suite does 200 kills). A kill "at a host call" ends the child inside a
chosen file write, flush, truncation or deletion, half way through a write;
"by the parent" is a SIGKILL after a random delay. "Corrupt" counts databases
that after reopening were neither byte-equal to their state before the
interrupted operation nor to their state after it.

HEAD
fi
echo "- $(date -u '+%Y-%m-%d %H:%M UTC'), seed $seed, $(uname -m), $(nproc) cores: $result; $figures" >>"$doc"
echo "$figures"
exit $status
