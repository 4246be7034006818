#!/usr/bin/env bash
# zt4-gallery draws everything from fixed seeds: two runs must write the same bytes.
set -eu
gallery="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gallery" "$work/first"
"$gallery" "$work/second"
count=$(ls "$work/first" | grep -c '\.png$')
if [ "$count" -lt 12 ]; then
    echo "only $count sheets written"
    exit 1
fi
diff -r "$work/first" "$work/second"
echo "$count sheets, identical on both runs"
