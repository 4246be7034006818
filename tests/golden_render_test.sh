#!/usr/bin/env bash
# Renders every case of a golden list again and compares a hash of each output file with the recorded
# one. The renders are 32-bit float WAV files, so any change to any output sample changes the hash.
#   golden_render_test.sh ZT4-RENDER LIST            compare
#   golden_render_test.sh ZT4-RENDER LIST --update   record the hashes of the current build into LIST
#   golden_render_test.sh ZT4-RENDER LIST --update BEFORE-RENDER WAV-DIFFERENCE
#       the same, for a deliberate change of sound: each render whose hash changes is rendered again by
#       BEFORE-RENDER (the renderer of the code before the change) and measured with WAV-DIFFERENCE
#       (zt4-wav-difference); the list is recorded only if every change lies within -120 dB (energy of
#       the difference relative to the signal's), and each change's figure is printed.
# Lines of LIST: "HASH ARGS..." (zt4-render arguments without the output file, separated by single
# spaces, no quoting); lines starting with # and empty lines are kept as they are. A line whose
# arguments start with =NAME keeps its output as an input for later lines, which name it @NAME:
# that saves making the built-in demo again for every case. A line that names no @NAME input renders
# the built-in demo (the script adds --demo).
set -u
render="$1"
list="$2"
update="${3:-}"
before="${4:-}"
difference="${5:-}"
limit=-120
if [ -n "$before" ] && { [ "$update" != "--update" ] || [ ! -x "$before" ] || [ ! -x "$difference" ]; }; then
    echo "a renderer to compare with goes after --update, followed by zt4-wav-difference, both executable"
    exit 2
fi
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
    if [ -n "$before" ] && [ "$actual" != "$recorded" ]; then
        rm -f "$work/before.wav"
        "$before" $source "${words[@]}" "$work/before.wav" > /dev/null 2>&1
        db=$("$difference" "$work/before.wav" "$work/out.wav" 2>&1)
        if [ "$db" = "identical" ]; then
            echo "changed against the recorded hash, identical to BEFORE-RENDER's: $args"
        elif awk -v db="$db" -v limit="$limit" 'BEGIN { exit !(db + 0 == db && db <= limit) }'; then
            echo "changed by $db dB: $args"
        else
            echo "FAIL $args: changed by $db, not within $limit dB"
            failures=$((failures + 1))
        fi
    fi
    if [ -n "$keep" ]; then
        mv "$work/out.wav" "$work/$keep.wav"
    fi
    echo "$actual $args" >> "$updated"
    if [ "$update" != "--update" ] && [ "$actual" != "$recorded" ]; then
        echo "FAIL $args: output changed ($actual, recorded $recorded)"
        failures=$((failures + 1))
    fi
done < "$list"

if [ "$update" = "--update" ] && { [ -z "$before" ] || [ $failures -eq 0 ]; }; then
    cp "$updated" "$list"
    echo "recorded $cases renders into $list"
fi
if [ $failures -ne 0 ]; then
    echo "$failures of $cases renders differ"
    exit 1
fi
echo "$cases renders identical"
