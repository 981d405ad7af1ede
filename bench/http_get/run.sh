#!/usr/bin/env bash
# Times 500 fetches of a 200 KB page from a local nginx with the program's HTTP
# client and with curl: one process for all fetches each, "Connection: close"
# both, same machine, same run. Prints both wall times (best of RUNS) and the
# ratio client / curl.
#   bench/http_get/run.sh [COUNT [RUNS]]
set -euo pipefail
cd "$(dirname "$0")/../.."
count=${1:-500}
runs=${2:-3}
size=$((200 * 1024))
build=build-bench
# shellcheck source=tests/support/free_resources.sh
source tests/support/free_resources.sh

scripts/ensure-packages.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DINBOXER_BENCH=ON \
  -DINBOXER_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_http_get >/dev/null

dir=$(mktemp -d /tmp/inboxer-bench.XXXXXX)
trap '../shared/peers/nginx.sh stop "$dir" >/dev/null 2>&1 || true; rm -rf "$dir"' EXIT
mkdir -p "$dir/nginx/www"
head -c "$size" /dev/urandom >"$dir/nginx/www/page.bin"
nginx=$(start_on_free_port ../shared/peers/nginx.sh "$dir") || { echo "nginx did not start" >&2; exit 1; }
eval "$nginx"
url="$NGINX_URL/page.bin"

config="$dir/curl.cfg"
echo 'header = "Connection: close"' >"$config"
for _ in $(seq "$count"); do printf 'url = "%s"\noutput = "/dev/null"\n' "$url"; done >>"$config"

best() {  # best wall time in seconds of RUNS runs of the command
  local best="" start end t
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  printf '%.3f' "$best"
}

client=$(best "$build/bench/http_get/bench_http_get" "$url" "$count" "$size")
curl_time=$(best curl -sS --fail -K "$config")
printf 'HttpClient: %s s for %d fetches of %d bytes\n' "$client" "$count" "$size"
printf 'curl:       %s s\n' "$curl_time"
awk -v a="$client" -v b="$curl_time" 'BEGIN { printf "ratio:      %.2f\n", a / b }'
