#!/bin/sh
# Builds everything and runs every test twice: a normal build, then one with the address and
# undefined-behaviour sanitizers.
set -e
cd "$(dirname "$0")/.."
JOBS=$(nproc)
cmake -S . -B build -G Ninja
cmake --build build -j "$JOBS"
ctest --test-dir build -j "$JOBS" --output-on-failure
cmake -S . -B build-sanitize -G Ninja -DPELLORIN_SANITIZE=ON -DPELLORIN_BENCH=OFF
cmake --build build-sanitize -j "$JOBS"
ctest --test-dir build-sanitize -j "$JOBS" --output-on-failure
