#!/usr/bin/env bash
# Builds a fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) in
# build-fuzz/ and runs it for SECONDS (default 180) on its seeds; any
# sanitizer report stops the run, and its input is kept in
# build-fuzz/crashes/TARGET/.
#   tests/fuzz/run.sh [TARGET] [SECONDS]      TARGET: one of tests/fuzz/*_fuzzer.cpp
#                                             without the suffix (default response)
#   tests/fuzz/run.sh all [SECONDS]           every target in turn
set -euo pipefail
cd "$(dirname "$0")/../.."
target=${1:-response}
seconds=${2:-180}
command -v clang++ >/dev/null || { echo "clang++ is needed for the fuzz targets" >&2; exit 1; }
if [ "$target" = all ]; then
  for source in tests/fuzz/*_fuzzer.cpp; do
    name=$(basename "$source" _fuzzer.cpp)
    "$0" "$name" "$seconds"
  done
  exit 0
fi
[ -f "tests/fuzz/${target}_fuzzer.cpp" ] || { echo "no fuzz target '$target'" >&2; exit 2; }
build=build-fuzz
# -fno-sanitize-recover: a UBSan report must end the run and keep its reproducer.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DINBOXER_TESTS=ON >/dev/null
cmake --build "$build" --target "fuzz_$target"
corpus=$build/corpus/$target
crashes=$build/crashes/$target
mkdir -p "$corpus" "$crashes"
if [ -d "tests/fuzz/seeds/$target" ]; then
  cp -n "tests/fuzz/seeds/$target"/* "$corpus/" 2>/dev/null || true
fi
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build/tests/fuzz/fuzz_$target" "$corpus" -max_total_time="$seconds" \
  -max_len="${FUZZ_MAX_LEN:-8192}" -artifact_prefix="$crashes/" -print_final_stats=1
