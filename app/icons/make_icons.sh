#!/usr/bin/env bash
# Redraws the icon PNGs beside this script (run after changing make_icons.cpp).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# shellcheck disable=SC2046
g++ -std=c++20 -fPIC -O1 -o "$tmp/make_icons" "$here/make_icons.cpp" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$tmp/make_icons" "$here"
# A contact sheet of every icon at every size, for a look.
if command -v montage >/dev/null; then
  montage $(for n in CICON DICON EICON FICON HOTICON GICON HICON IICON JICON KICON LICON MICON NICON OICON PICON RICON; do
    for s in 16 22 24 32 48; do echo "$here/$n/$s.png"; done; done) \
    -tile 5x -geometry +4+4 -background '#d8d8d8' "$tmp/sheet.png" && cp "$tmp/sheet.png" "${SHEET:-/tmp/inboxer-icons.png}"
fi
