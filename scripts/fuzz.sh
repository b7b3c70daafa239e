#!/bin/sh
# Builds every fuzz target of fuzz/CMakeLists.txt with clang in its own build folder and runs
# each in turn for the given number of seconds (default 60) over its seed corpus
# fuzz/corpus/<target>/. Naming targets after the seconds runs only those.
#   scripts/fuzz.sh [seconds] [fuzz_target ...]
# New inputs the fuzzer finds go to <build>/corpus/<target>/, crashes to
# <build>/artifacts/<target>/; the build folder is build-fuzz unless PELLORIN_FUZZ_BUILD says.
# Each target runs in a scratch folder of its own, removed at the end.
set -eu
seconds=${1:-60}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PELLORIN_FUZZ_BUILD:-$root/build-fuzz}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DPELLORIN_FUZZ=ON -DPELLORIN_TESTS=OFF -DPELLORIN_BENCH=OFF >/dev/null
targets=$*
if [ -z "$targets" ]; then
    # Every target of the build whose name starts with "fuzz_".
    targets=$(cmake --build "$build" --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p')
fi
# shellcheck disable=SC2086 # one word per target
cmake --build "$build" --target $targets

# Targets write their scratch files into the folder they start in, thousands a second, and the
# game's own saves flush each file to the disk: in memory, no run waits on the disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    scratch=$(mktemp -d /dev/shm/pellorin-fuzz.XXXXXX)
else
    scratch=$(mktemp -d "$build/work.XXXXXX")
fi
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT TERM

failed=
for target in $targets; do
    corpus=$build/corpus/$target
    work=$scratch/$target
    artifacts=$build/artifacts/$target
    mkdir -p "$corpus" "$work" "$artifacts"
    seeds=$root/fuzz/corpus/$target
    [ -d "$seeds" ] || seeds=
    echo "== $target for $seconds s"
    # shellcheck disable=SC2086 # no seed folder means no argument
    if ! (cd "$work" && "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
            -artifact_prefix="$artifacts/" "$corpus" $seeds); then
        failed="$failed $target"
    fi
done
if [ -n "$failed" ]; then
    echo "Findings in:$failed (see $build/artifacts)" >&2
    exit 1
fi
