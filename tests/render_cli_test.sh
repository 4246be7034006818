#!/usr/bin/env bash
# Command-line behaviour of zt4-render: good runs write a file and a summary; bad ones fail cleanly.
set -u
render="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect_ok() {
    local name="$1"; shift
    if ! output=$("$render" "$@" 2>&1); then
        echo "FAIL $name: exit $? - $output"; failures=$((failures + 1))
    else
        echo "ok   $name: $output" | head -c 300; echo
    fi
}

expect_error() {
    local name="$1" pattern="$2"; shift 2
    rm -f "$work/out.wav"
    output=$("$render" "$@" 2>&1)
    local code=$?
    if [ $code -eq 0 ]; then
        echo "FAIL $name: exited 0"; failures=$((failures + 1))
    elif ! grep -qi -- "$pattern" <<<"$output"; then
        echo "FAIL $name: message lacks '$pattern': $output"; failures=$((failures + 1))
    elif [ -n "$(ls -A "$work" | grep -v '^in\.' )" ]; then
        echo "FAIL $name: left files behind: $(ls "$work")"; failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

expect_ok "demo through a named program" --program "drum smasher" --rate 44100 --block 333 "$work/demo.wav"
grep -q "Drum Smasher" <<<"$output" || { echo "FAIL summary names the program"; failures=$((failures + 1)); }
grep -q "latency" <<<"$output" || { echo "FAIL summary names the latency"; failures=$((failures + 1)); }
expect_ok "file input with settings" --set xover1=300 --set shape2=Fuzz --set solo1=on --compensate-latency --bits 24 "$work/demo.wav" "$work/processed.wav"
expect_ok "list programs" --list-programs
grep -q "60s Lead" <<<"$output" || { echo "FAIL program list"; failures=$((failures + 1)); }
expect_ok "list params" --list-params
grep -q "Crossover 1" <<<"$output" || { echo "FAIL parameter list"; failures=$((failures + 1)); }
expect_ok "standard quality" --program 1 --seconds 1 --quality standard "$work/standard.wav"
standard_latency=$(sed -n 's/.*| latency \([0-9]*\) .*/\1/p' <<<"$output")
expect_ok "high quality" --program 1 --seconds 1 --quality high "$work/high.wav"
high_latency=$(sed -n 's/.*| latency \([0-9]*\) .*/\1/p' <<<"$output")
[ -n "$standard_latency" ] && [ -n "$high_latency" ] && [ "$high_latency" -gt "$standard_latency" ] \
    || { echo "FAIL high quality reports a longer latency ($standard_latency, $high_latency)"; failures=$((failures + 1)); }
cmp -s "$work/standard.wav" "$work/high.wav" && { echo "FAIL high quality renders the standard path"; failures=$((failures + 1)); }
rm -f "$work"/*.wav

printf 'not audio' > "$work/in.txt"
expect_error "unknown program" "unknown program" --program "No Such" "$work/out.wav"
expect_error "program index too high" "unknown program" --program 17 "$work/out.wav"
expect_error "unknown parameter" "unknown parameter" --set nothing=1 "$work/out.wav"
expect_error "value out of range" "out of range" --set xover1=5 "$work/out.wav"
expect_error "not a number" "not a number" --set drive1=loud "$work/out.wav"
expect_error "bad choice" "not a choice" --set shape1=Bitcrush "$work/out.wav"
expect_error "bad option" "unknown option" --frobnicate "$work/out.wav"
expect_error "missing output" "no output" --program 1
expect_error "unreadable input" "cannot read" "$work/in.txt" "$work/out.wav"
expect_error "missing input" "no such file" "$work/missing.wav" "$work/out.wav"
expect_error "bad block" "--block" --block 0 "$work/out.wav"
expect_error "rate with a file" "--rate" --rate 44100 "$work/in.txt" "$work/out.wav"
expect_error "change without a time" "--at" --at drive1=3 "$work/out.wav"
expect_error "change of an unknown parameter" "unknown parameter" --at 1:nothing=1 "$work/out.wav"
expect_error "change out of range" "out of range" --at 0.5:xover1=5 "$work/out.wav"
expect_error "no seconds" "--seconds" --seconds 0 "$work/out.wav"
expect_error "unknown quality" "--quality" --quality best "$work/out.wav"

if [ $failures -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
