#!/usr/bin/env bash
# The whole check against the demo web-mail service, timed against curl:
# 1. `inboxer check` of ACCOUNTS accounts whose inbox pages are about 64 KB
#    each, and the same fetches by one curl process writing one file each
#    ("Connection: close" both), in one run: mean wall time and processor time
#    (user + system) of RUNS runs each (hyperfine), their ratios, and peak
#    memory (/usr/bin/time);
# 2. `inboxer check` of one account whose service answers after 5 seconds,
#    and of one that answers at once: the processor time each used, and what
#    the waiting check uses from 1 s to 4.5 s into its wait.
#   bench/check/run.sh [ACCOUNTS [RUNS]]   (default 50 and 20)
set -euo pipefail
cd "$(dirname "$0")/../.."
accounts=${1:-50}
runs=${2:-20}
messages=330  # messages a page, about 200 bytes each
build=build-bench

scripts/ensure-packages.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DINBOXER_BENCH=ON \
  -DINBOXER_TESTS=OFF >/dev/null
cmake --build "$build" --target inboxer inboxer-demo-service -j2 >/dev/null
inboxer=$PWD/$build/app/inboxer

dir=$(mktemp -d /tmp/inboxer-bench-check.XXXXXX)
pids=()
trap 'for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done; rm -rf "$dir"' EXIT

start_service() {  # MAILBOX: starts the service, sets port
  local out=$1.port
  "$build/tools/inboxer-demo-service" --port 0 --arrival 0 --mailbox "$1" >"$out" 2>/dev/null &
  pids+=("$!")
  for _ in $(seq 100); do grep -q listening "$out" && break; sleep 0.1; done
  port=$(sed -n 's/^listening on 127\.0\.0\.1://p' "$out")
  [ -n "$port" ] || { echo "the demo service did not start" >&2; exit 1; }
}
settings() {  # DATA_DIR PORT
  mkdir -p "$1"
  printf '[Options]\r\nLoginHost=127.0.0.1:%s\r\n' "$2" >"$1/ROZAZAV.INI"
}
timing() {  # NAME COMMAND...: "wall cpu" in seconds, means of RUNS runs
  hyperfine -N --warmup 1 --runs "$runs" --export-csv "$dir/$1.csv" "${*:2}" >/dev/null 2>&1 ||
    { echo "failed: ${*:2}" >&2; exit 1; }
  awk -F, 'NR == 2 { printf "%.4f %.4f\n", $2, $5 + $6 }' "$dir/$1.csv"
}
peak() {  # COMMAND...: peak resident memory in KB
  /usr/bin/time -f '%M' -o "$dir/peak" "$@" >/dev/null 2>&1 || true
  cat "$dir/peak"
}

# 1. ACCOUNTS accounts of about 64 KB pages each.
for i in $(seq "$accounts"); do printf 'account\tuser%s\tpw%s\tmessages=%s\n' "$i" "$i" "$messages"; done \
  >"$dir/mailbox"
start_service "$dir/mailbox"
fast_port=$port
settings "$dir/data" "$port"
for i in $(seq "$accounts"); do "$inboxer" --dir "$dir/data" profiles add "Account $i" "user$i" "pw$i"; done
mkdir "$dir/curl"
{
  echo 'header = "Connection: close"'
  for i in $(seq "$accounts"); do
    printf 'url = "http://127.0.0.1:%s/cgi-bin/start?login=user%s&passwd=pw%s&frames=no&curmbox=ACTIVE"\n' \
      "$port" "$i" "$i"
    printf 'output = "%s/curl/%s"\n' "$dir" "$i"
  done
} >"$dir/curl.cfg"

"$inboxer" --dir "$dir/data" check >"$dir/check.out"  # warm-up, and a proof that it works
page=$(curl -sS "http://127.0.0.1:$port/cgi-bin/start?login=user1&passwd=pw1&frames=no&curmbox=ACTIVE" | wc -c)
read -r c_wall c_cpu <<<"$(timing check "$inboxer" --dir "$dir/data" check)"
read -r u_wall u_cpu <<<"$(timing curl curl -sS --fail -K "$dir/curl.cfg")"
c_mem=$(peak "$inboxer" --dir "$dir/data" check)
u_mem=$(peak curl -sS --fail -K "$dir/curl.cfg")
printf '%d accounts, pages of %d bytes, means of %d runs\n' "$accounts" "$page" "$runs"
printf '  %-14s %8s %8s %9s\n' "" "wall s" "cpu s" "peak KB"
printf '  %-14s %8s %8s %9s\n' "inboxer check" "$c_wall" "$c_cpu" "$c_mem"
printf '  %-14s %8s %8s %9s\n' "curl" "$u_wall" "$u_cpu" "$u_mem"
awk -v a="$c_wall" -v b="$u_wall" -v c="$c_cpu" -v d="$u_cpu" \
  'BEGIN { printf "  ratio check/curl: wall %.2f, cpu %.2f\n", a / b, c / d }'
tail -n 1 "$dir/check.out" | sed 's/^/  check: /'

# 2. One account whose service answers after 5 seconds, and one that answers at once.
printf 'account\tslow\tpw\tdelay=5000\tmessages=%s\n' "$messages" >"$dir/slow.mailbox"
start_service "$dir/slow.mailbox"
settings "$dir/slow" "$port"
"$inboxer" --dir "$dir/slow" profiles add Slow slow pw
settings "$dir/one" "$fast_port"
"$inboxer" --dir "$dir/one" profiles add One user1 pw1
runs=3
read -r s_wall s_cpu <<<"$(timing slow "$inboxer" --dir "$dir/slow" check)"
runs=20
read -r o_wall o_cpu <<<"$(timing one "$inboxer" --dir "$dir/one" check)"
printf 'one account answering after 5 s: wall %s s, cpu %s s\n' "$s_wall" "$s_cpu"
printf 'one account answering at once:   wall %s s, cpu %s s\n' "$o_wall" "$o_cpu"
# Inside the wait itself, from 1 s to 4.5 s after the start: processor time
# (nanoseconds on the processor, all threads) and wake-ups.
on_cpu() {  # PID: "nanoseconds wake-ups" summed over its threads
  local ns=0 sw=0 t
  for t in /proc/"$1"/task/*; do
    ns=$((ns + $(cut -d' ' -f1 "$t/schedstat")))
    sw=$((sw + $(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status")))
  done
  echo "$ns $sw"
}
"$inboxer" --dir "$dir/slow" check >/dev/null &
checker=$!
sleep 1
read -r ns1 sw1 <<<"$(on_cpu "$checker")"
sleep 3.5
read -r ns2 sw2 <<<"$(on_cpu "$checker")"
wait "$checker"
printf 'during 3.5 s of that wait: %d us on the processor, %d wake-ups\n' \
  $(((ns2 - ns1) / 1000)) $((sw2 - sw1))
