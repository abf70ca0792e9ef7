#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test twice: a normal
# build with g++, and a clang build with AddressSanitizer, UndefinedBehaviorSanitizer
# and the libFuzzer targets (each fuzzed briefly).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

CC=clang CXX=clang++ cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug \
  -DBRISQUEL_SANITIZE=ON -DBRISQUEL_FUZZ=ON
cmake --build build-san -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-san --output-on-failure -j"$jobs"
