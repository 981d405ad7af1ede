#!/usr/bin/env bash
# Builds the response-reader fuzz target with clang (libFuzzer, AddressSanitizer,
# UBSan) in build-fuzz/ and runs it for SECONDS (default 180) on the seed
# replies; crashes are written to build-fuzz/crashes/.
#   tests/fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-180}
command -v clang++ >/dev/null || { echo "clang++ is needed for the fuzz target" >&2; exit 1; }
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DINBOXER_TESTS=ON >/dev/null
cmake --build "$build" --target fuzz_http_response
mkdir -p "$build/corpus" "$build/crashes"
cp -n tests/fuzz/seeds/* "$build/corpus/"
"$build/tests/fuzz/fuzz_http_response" "$build/corpus" -max_total_time="$seconds" \
  -max_len=4096 -artifact_prefix="$build/crashes/" -print_final_stats=1
