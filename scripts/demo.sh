#!/usr/bin/env bash
# Runs the program with a fresh data directory of its own, so a demo never
# touches the settings or accounts of a real installation.
set -euo pipefail
build=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/inboxer-demo-XXXXXX")
trap 'rm -rf "$dir"' EXIT
echo "Demo data directory: $dir" >&2
"$build/app/inboxer" --dir "$dir" "$@"
