#!/usr/bin/env bash
# Fails when a file includes a header from a layer above its own, or when a file
# outside the widget layer includes a widget header. Layers, lowest first:
#   base <- os <- net, config, platform (side by side: none includes another) <- check <- app
# tools/, tests/ and bench/ may include anything; widget headers (QtWidgets) only
# in app/, tests/app_gui/, the window benches (bench/tray/, bench/new_mail_window/) and the
# widget tests' main.
#   scripts/check-layers.sh    prints each offending include as FILE:LINE: ...
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {  # FOLDER -> its layer's height, or nothing for a folder outside the layers
  case $1 in
    base) echo 0 ;;
    os) echo 1 ;;
    net | config | platform) echo 2 ;;
    check) echo 3 ;;
    app) echo 4 ;;
  esac
}

# Bare Qt headers (<QWidget>) are widget headers when Qt's widget module has them.
widget_dir=$(find /usr/include -maxdepth 3 -type d -path '*qt6/QtWidgets' 2>/dev/null | head -n 1 || true)
is_widget_header() {  # the name inside <>
  case $1 in
    QtWidgets | QtWidgets/*) return 0 ;;
    Q*/*) return 1 ;;
    Q*) [ -n "$widget_dir" ] && [ -e "$widget_dir/$1" ] ;;
    *) return 1 ;;
  esac
}

failed=0
while IFS= read -r file; do
  folder=${file%%/*}
  own=$(rank "$folder")
  widgets_allowed=false
  case $file in
    app/* | tests/app_gui/* | bench/tray/* | bench/new_mail_window/* | tests/support/gui_main.cpp) widgets_allowed=true ;;
  esac
  while IFS=: read -r line text; do
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z_]+)/ ]]; then
      [ -n "$own" ] || continue
      target=${BASH_REMATCH[1]}
      theirs=$(rank "$target")
      [ -n "$theirs" ] || continue
      if [ "$target" != "$folder" ] && [ "$theirs" -ge "$own" ]; then
        echo "$file:$line: $folder/ may not include from $target/: $text"
        failed=1
      fi
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      if ! $widgets_allowed && is_widget_header "${BASH_REMATCH[1]}"; then
        echo "$file:$line: a widget header outside the widget layer: $text"
        failed=1
      fi
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(git ls-files -co --exclude-standard '*.h' '*.cpp')

if [ "$failed" = 0 ]; then
  echo "check-layers: every include goes down the layers; widget headers only in the widget layer"
fi
exit "$failed"
