#!/usr/bin/env bash
# End to end on a headless X display with a real system tray (Xvfb + trayer):
#   tray_e2e.sh INBOXER PEERS_DIR OUT_DIR DEMO_SERVICE
# Screenshots go to OUT_DIR; their paths are printed.
set -euo pipefail
inboxer=$1 peers=$2 out=$3 demo_service=$4
# shellcheck source=tests/support/free_resources.sh
source "$(dirname "$0")/../support/free_resources.sh"
state=$(mktemp -d /tmp/inboxer-tray-e2e.XXXXXX)
mkdir -p "$out" "$state/data" "$state/xdg"
chmod 700 "$state/xdg"
pass=0 fail=0
ok() { pass=$((pass + 1)); echo "ok - $*"; }
bad() { fail=$((fail + 1)); echo "not ok - $*"; }
pids=()

cleanup() {
  local p alive
  # TERM first: an X server killed outright leaves its socket and lock file behind.
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for _ in $(seq 50); do
    alive=""
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ -z "$alive" ] && break
    sleep 0.1
  done
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  "$peers/tray-host.sh" stop "$state" >/dev/null 2>&1 || true
  rm -rf "$state"
}
trap cleanup EXIT

export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$state/xdg"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY SESSION_MANAGER || true

# The program's windows that are on the screen: "id x y width height" lines.
visible_windows() {
  local w
  for w in $(xdotool search --onlyvisible --classname inboxer 2>/dev/null); do
    xwininfo -id "$w" | awk -v id="$w" '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
      /Width:/ {wd=$NF} /Height:/ {h=$NF} END {print id, x, y, wd, h}'
  done
}
# The icon docked in the tray bar along the top edge.
docked_icon() { visible_windows | awk '$3 < 32 && $4 <= 64 && $5 <= 64 {print; exit}'; }
wait_for() {  # SECONDS COMMAND...: until the command prints something
  local limit=$(($1 * 10)) result
  shift
  for _ in $(seq "$limit"); do
    result=$("$@" || true)
    [ -n "$result" ] && { echo "$result"; return 0; }
    sleep 0.1
  done
  return 1
}
# The envelope's outline colour is in the tray where the icon is (x y w h).
shows_envelope() {
  "$peers/tray-host.sh" shot "$out/tray-docked.png" "$state" >/dev/null &&
    convert "$out/tray-docked.png" -crop "${w}x${h}+${x}+${y}" -unique-colors txt:- |
    grep -qi '#1B3F8B' && echo yes
}
# The bar down the menu's left edge (mx my mh) is deep blue: far more blue than red.
shows_menu_bar() {
  local blue
  "$peers/tray-host.sh" shot "$out/tray-menu.png" "$state" >/dev/null &&
    blue=$(convert "$out/tray-menu.png" -crop "12x$((mh - 4))+$((mx + 6))+$((my + 2))" \
      -format '%[fx:int(100*(mean.b-mean.r))]' info:) &&
    [ "$blue" -gt 30 ] && echo "$blue"
}
stop_program() {  # PID [SIGNAL]: ends it as a desktop or Ctrl+C would; its exit status in rc
  local state
  rc=0
  kill "-${2:-TERM}" "$1"
  for _ in $(seq 150); do
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null || true)
    [ -z "$state" ] || [ "$state" = Z ] && break
    sleep 0.1
  done
  [ "$state" = Z ] || [ -z "$state" ] || kill -KILL "$1" 2>/dev/null || true
  wait "$1" || rc=$?
}

# 1. With a tray host.
host=$(start_tray_host "$peers" "$state") || { echo "the tray host did not start"; exit 1; }
eval "$host"
export DISPLAY
"$inboxer" --dir "$state/data" >"$state/inboxer.out" 2>"$state/inboxer.err" &
program=$!
pids+=("$program")
if icon=$(wait_for 20 docked_icon); then
  read -r _ x y w h <<<"$icon"
  ok "the icon docked in the tray at $x,$y (${w}x${h})"
  # A window on the screen may not be painted yet: the screenshots are taken
  # again until they show it, however slow the machine.
  if wait_for 10 shows_envelope >/dev/null; then
    ok "the screenshot shows the envelope in the tray"
  else
    bad "no envelope colours at the icon's place in $out/tray-docked.png"
  fi
  echo "screenshot: $out/tray-docked.png"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
  if menu=$(wait_for 5 sh -c "$(declare -f visible_windows); visible_windows | awk '\$4 > 150 {print; exit}'"); then
    read -r _ mx my mw mh <<<"$menu"
    ok "a click opened the menu at $mx,$my (${mw}x${mh})"
    if wait_for 10 shows_menu_bar >/dev/null; then
      ok "the menu has its gradient bar"
    else
      bad "no gradient bar at the menu's left edge in $out/tray-menu.png"
    fi
    echo "screenshot: $out/tray-menu.png"
    xdotool key Escape
  else
    bad "no menu after a click on the icon"
  fi
else
  bad "the icon did not dock: $(visible_windows | tr '\n' ';') $(cat "$state/inboxer.err")"
fi
stop_program "$program"
[ "$rc" = 0 ] && ok "SIGTERM ends the program with status 0" || bad "exit status $rc after SIGTERM"
# Written only at exit: every key, the last one included.
grep -q $'^DbClickCheck=false\r$' "$state/data/ROZAZAV.INI" 2>/dev/null &&
  grep -q $'^LoginHost=127.0.0.1:8025\r$' "$state/data/ROZAZAV.INI" &&
  ok "the settings were written at exit" || bad "no settings written at exit"
[ -z "$(docked_icon)" ] && ok "the icon left the tray" || bad "the icon is still in the tray"
grep -q 'no system tray' "$state/inboxer.err" && bad "complained of no tray although one ran" || true

# 2. New mail: the check at start finds it, the pointer's entry on the icon is
# seen, and a double click opens the new-mail window on the first account's report.
xdotool mousemove 5 300  # away from where the icon will dock
coproc SERVICE { exec "$demo_service" --port 0 --arrival 0 2>"$state/service.log"; }
pids+=("$SERVICE_PID")
read -r -t 10 line <&"${SERVICE[0]}" || bad "the demo service did not start: $(cat "$state/service.log")"
mkdir -p "$state/mail"
printf '[Options]\r\nAutoCheck=false\r\nStartCheck=true\r\nLoginHost=127.0.0.1:%s\r\n' \
  "${line##*:}" >"$state/mail/ROZAZAV.INI"
"$inboxer" --dir "$state/mail" profiles add Work demo2 secret2
"$inboxer" --dir "$state/mail" profiles add Home demo1 secret1
INBOXER_TRACE_SHELL=1 "$inboxer" --dir "$state/mail" >"$state/mail.out" 2>"$state/mail.err" &
program=$!
pids+=("$program")
# The window of the given size on the screen: "id x y width height".
window_of_size() { visible_windows | awk -v w="$1" -v h="$2" '$4 == w && $5 == h {print; exit}'; }
# The report panel along the window's bottom edge is drawn: a white page with text on it.
shows_report() {
  local colours
  "$peers/tray-host.sh" shot "$out/new-mail-window.png" "$state" >/dev/null &&
    colours=$(convert "$out/new-mail-window.png" -crop "420x100+$((nx + 8))+$((ny + 150))" \
      -unique-colors -format '%w' info:) && [ "$colours" -gt 8 ] && echo "$colours"
}
if wait_for 30 grep -m1 'tip=Double click to view 15 new mail' "$state/mail.err" >/dev/null &&
  icon=$(wait_for 10 docked_icon); then
  ok "the check at start found the 15 new messages"
  read -r _ x y w h <<<"$icon"
  xdotool mousemove $((x + w / 2)) $((y + h / 2))
  wait_for 5 grep -m1 'pointer on the icon' "$state/mail.err" >/dev/null &&
    ok "the pointer's entry on the icon was seen" || bad "no entry of the pointer on the icon seen"
  xdotool click --repeat 2 --delay 120 1
  if window=$(wait_for 10 window_of_size 436 257); then
    read -r _ nx ny _ _ <<<"$window"
    ok "a double click opened the new-mail window at $nx,$ny"
    screen=$(xdpyinfo | awk '/dimensions:/ {print $2}')
    [ $((${screen%x*} / 2 - nx - 218)) -le 2 ] && [ $((nx + 218 - ${screen%x*} / 2)) -le 2 ] &&
      ok "centred across the $screen screen" || bad "not centred: x $nx on a $screen screen"
    if wait_for 10 shows_report >/dev/null; then
      ok "the window shows a report"
    else
      bad "no report drawn in $out/new-mail-window.png"
    fi
    echo "screenshot: $out/new-mail-window.png"
  else
    bad "no new-mail window after a double click: $(visible_windows | tr '\n' ';')"
  fi
  # The options window from the menu, both of its pages.
  xdotool key Escape
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
  if wait_for 5 sh -c "$(declare -f visible_windows); visible_windows | awk '\$4 > 150 && \$5 < 200 {print; exit}'" >/dev/null; then
    xdotool key Down Down Return
  fi
  if window=$(wait_for 10 window_of_size 371 322); then
    read -r _ ox oy _ _ <<<"$window"
    ok "the menu's Options opened the options window at $ox,$oy"
    sleep 1  # its first painting
    "$peers/tray-host.sh" shot "$state/options.png" "$state" >/dev/null &&
      convert "$state/options.png" -crop "371x322+$ox+$oy" +repage "$out/options-server.png"
    echo "screenshot: $out/options-server.png"
    xdotool mousemove $((ox + 190)) $((oy + 16)) click 1
    sleep 1
    "$peers/tray-host.sh" shot "$state/options.png" "$state" >/dev/null &&
      convert "$state/options.png" -crop "371x322+$ox+$oy" +repage "$out/options-other.png"
    echo "screenshot: $out/options-other.png"
  else
    bad "no options window from the menu: $(visible_windows | tr '\n' ';')"
  fi
else
  bad "no new mail after the check at start: $(tail -5 "$state/mail.err")"
fi
stop_program "$program"
"$peers/tray-host.sh" stop "$state" >/dev/null 2>&1

# 3. A bare X display: the program waits, says so once, and docks when a tray starts.
# Xvfb takes a free display number itself and writes it when it accepts clients.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$state/bare.display" \
  >"$state/xvfb-bare.log" 2>&1 &
pids+=("$!")
bare=$(wait_for 10 cat "$state/bare.display") || bad "the bare Xvfb did not start"
export DISPLAY=":$bare"
"$inboxer" --dir "$state/data" >"$state/bare.out" 2>"$state/bare.err" &
program=$!
pids+=("$program")
if wait_for 20 grep -h 'no system tray' "$state/bare.err" >/dev/null; then
  sleep 1
  kill -0 "$program" 2>/dev/null && ok "without a tray host the program keeps running" ||
    bad "the program ended without a tray host"
  [ "$(grep -c 'no system tray' "$state/bare.err")" = 1 ] && ok "it says so once" ||
    bad "said it $(grep -c 'no system tray' "$state/bare.err") times"
else
  bad "no word of the missing tray: $(cat "$state/bare.err")"
fi
trayer --edge top --align right --widthtype pixel --width 200 --height 32 --SetDockType true \
  --SetPartialStrut false --transparent false --expand true >"$state/trayer-bare.log" 2>&1 &
pids+=("$!")
wait_for 20 docked_icon >/dev/null && ok "the icon docked when a tray host appeared" ||
  bad "no icon after the tray host started"
stop_program "$program" INT
[ "$rc" = 0 ] && ok "SIGINT ends it with status 0" || bad "exit status $rc after SIGINT"

echo "$pass passed, $fail failed"
[ "$fail" = 0 ]
