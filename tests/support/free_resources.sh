# shellcheck shell=bash
# Ports and X displays chosen free when a run starts, so that two runs on one
# machine (two work trees, a developer and CI) never meet on one. Sourced by the
# end-to-end tests and the benchmarks (bash).

# A TCP port of 127.0.0.1 that nothing listens on now: the kernel's pick for a
# listener on port 0.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

port_taken() {  # PORT: something answers on it
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# start_on_free_port PEER_SCRIPT DIR: `PEER_SCRIPT start PORT DIR` on a free
# port, printing what the script prints. Another program may take the port
# between the choice and the start; then the start is tried on another one.
start_on_free_port() {
  local script=$1 dir=$2 port values
  for _ in 1 2 3 4 5; do
    port=$(free_port)
    if values=$("$script" start "$port" "$dir"); then
      printf '%s\n' "$values"
      return 0
    fi
    port_taken "$port" || return 1
  done
  return 1
}

# The first display number from FROM up whose X server socket and lock file are
# both absent.
free_display() {  # [FROM]
  local n=${1:-100}
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  echo "$n"
}

# start_tray_host PEERS_DIR STATE_DIR: tray-host.sh start on a free display,
# printing what it prints. Runs of these scripts take turns through a lock file
# from choosing a number until their X server is up, so no two choose the same;
# a number that another X server took meanwhile is replaced by the next.
start_tray_host() {
  local peers=$1 state=$2 lock=/tmp/inboxer-x-display.lock
  # Any user may take turns through it, whoever made it.
  [ -e "$lock" ] || (umask 0 && : >>"$lock")
  (
    flock -w 120 9 || {
      echo "start_tray_host: no turn at choosing a display within 120 s" >&2
      exit 1
    }
    n=$(free_display)
    for _ in 1 2 3 4 5; do
      # 9>&-: the X server and the tray host must not hold the lock.
      if values=$("$peers/tray-host.sh" start "$n" "$state" 9>&-) &&
        "$peers/tray-host.sh" status "$state" >/dev/null 9>&-; then
        printf '%s\n' "$values"
        exit 0
      fi
      "$peers/tray-host.sh" stop "$state" >/dev/null 2>&1 9>&- || true
      n=$(free_display $((n + 1)))
    done
    exit 1
  ) 9<"$lock"
}
