#!/usr/bin/env bash
# Installs the missing packages of the lists named (apt-get), and nothing when
# all are there.
#   scripts/ensure-packages.sh [LIST...]   LIST: build (scripts/packages-build.txt)
#                                          or test (scripts/packages-test.txt);
#                                          both when none is named
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 0 ] && set -- build test
wanted=()
for list in "$@"; do
  file=$here/packages-$list.txt
  [ -f "$file" ] || { echo "ensure-packages.sh: no package list '$list'" >&2; exit 2; }
  mapfile -t -O "${#wanted[@]}" wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$file")
done
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
