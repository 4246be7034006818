#!/usr/bin/env bash
# Renders every case of a golden list again and compares a hash of each output file with the recorded
# one. The renders are 32-bit float WAV files, so any change to any output sample changes the hash.
#   golden_render_test.sh ZT4-RENDER LIST            compare
#   golden_render_test.sh ZT4-RENDER LIST --update   record the hashes of the current build into LIST
# Lines of LIST: "HASH ARGS..." (zt4-render arguments without the output file, separated by single
# spaces, no quoting); lines starting with # and empty lines are kept as they are. A line whose
# arguments start with =NAME keeps its output as an input for later lines, which name it @NAME:
# that saves making the built-in demo again for every case. A line that names no @NAME input renders
# the built-in demo (the script adds --demo).
set -u
render="$1"
list="$2"
update="${3:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cases=0
updated="$work/list"

while IFS= read -r line || [ -n "$line" ]; do
    if [ -z "$line" ] || [ "${line:0:1}" = "#" ]; then
        echo "$line" >> "$updated"
        continue
    fi
    recorded="${line%% *}"
    args="${line#* }"
    read -ra words <<< "$args"
    keep=""
    if [ "${words[0]:0:1}" = "=" ]; then
        keep="${words[0]:1}"
        words=("${words[@]:1}")
    fi
    source="--demo"
    for k in "${!words[@]}"; do
        if [ "${words[$k]:0:1}" = "@" ]; then
            words[$k]="$work/${words[$k]:1}.wav"
            source=""
        fi
    done
    cases=$((cases + 1))
    rm -f "$work/out.wav"
    if ! output=$("$render" $source "${words[@]}" "$work/out.wav" 2>&1); then
        echo "FAIL $args: zt4-render exited non-zero: $output"
        failures=$((failures + 1))
        echo "$line" >> "$updated"
        continue
    fi
    actual=$(sha256sum "$work/out.wav" | cut -c1-64)
    if [ -n "$keep" ]; then
        mv "$work/out.wav" "$work/$keep.wav"
    fi
    echo "$actual $args" >> "$updated"
    if [ "$update" != "--update" ] && [ "$actual" != "$recorded" ]; then
        echo "FAIL $args: output changed ($actual, recorded $recorded)"
        failures=$((failures + 1))
    fi
done < "$list"

if [ "$update" = "--update" ]; then
    cp "$updated" "$list"
    echo "recorded $cases renders into $list"
fi
if [ $failures -ne 0 ]; then
    echo "$failures of $cases renders differ"
    exit 1
fi
echo "$cases renders identical"
