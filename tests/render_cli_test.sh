#!/usr/bin/env bash
# Command-line behaviour of zt4-render: good runs write a file and a summary; bad ones fail with one line,
# leave no file behind and never touch an existing one.
set -u
render="$(realpath "$1")"
# Preset files as the panel saves them, and damaged ones (the preset fuzzer's seeds).
presets="$(cd "$(dirname "${BASH_SOURCE[0]}")/fuzz/corpus-preset" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
trim() { local text="${1#"${1%%[! ]*}"}"; echo "${text%"${text##*[! ]}"}"; }

# A render that hangs (reading past the end of a file for hours) counts as a failure, not a stuck test.
run() { timeout 60 "$render" "$@"; }

# Every file under $work with its checksum: a failed run must leave this exactly as it was.
snapshot() { (cd "$work" && find . \( -type f -o -type l \) -print0 | sort -z | xargs -0 sha256sum); }

# Hostile and ordinary inputs, made here byte by byte.
python3 - "$work" <<'EOF'
import math, struct, sys
work = sys.argv[1]

def fmt(tag, channels, rate, bits):
    block = channels * bits // 8
    return struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)

def fmt_extensible(sub_tag, channels, rate, bits):
    guid = struct.pack("<IHH", sub_tag, 0, 0x10) + bytes([0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
    return fmt(0xFFFE, channels, rate, bits) + struct.pack("<HHI", 22, bits, 3) + guid

def chunk(name, body, declared=None):
    size = len(body) if declared is None else declared
    return name + struct.pack("<I", size) + body + (b"\0" if len(body) % 2 else b"")

def wav(name, fmt_body, data, declared=None, before=b""):
    body = b"WAVE" + chunk(b"fmt ", fmt_body) + before + chunk(b"data", data, declared)
    with open(f"{work}/{name}", "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", min(len(body) if declared is None else 4 + declared + len(body), 0xFFFFFFFF)) + body)

def tone(frames, rate, channels):
    # Rounded to float32 so the 32- and 64-bit float files hold the same values.
    return [struct.unpack("<f", struct.pack("<f", 0.5 * math.sin(2 * math.pi * 440 * i / rate) * (1 - 0.3 * c)))[0]
            for i in range(frames) for c in range(channels)]

def pcm16(values): return b"".join(struct.pack("<h", int(v * 32767)) for v in values)
def float32(values): return b"".join(struct.pack("<f", v) for v in values)
def float64(values): return b"".join(struct.pack("<d", v) for v in values)

t = tone(24000, 48000, 2)
wav("take.wav", fmt(1, 2, 48000, 16), pcm16(t))                   # the user's recording
wav("f32.wav", fmt(3, 2, 48000, 32), float32(t))
wav("f64.wav", fmt(3, 2, 48000, 64), float64(t))
wav("f64ext.wav", fmt_extensible(3, 2, 48000, 64), float64(t))
wav("short.wav", fmt(1, 2, 48000, 16), pcm16(t[:2 * 4800]), declared=4 * 48000)  # a recording cut short
wav("huge.wav", fmt(1, 2, 48000, 16), b"", declared=0xFFFFFFFF)                   # 44 bytes claiming 4 GiB
wav("empty.wav", fmt(1, 2, 48000, 16), b"")
wav("rate4k.wav", fmt(1, 1, 4000, 16), pcm16(tone(400, 4000, 1)))
wav("rate768k.wav", fmt(1, 1, 768000, 16), pcm16(tone(76800, 768000, 1)))
wav("nan.wav", fmt(3, 1, 48000, 32), float32([0.1] * 100 + [float("nan")] + [0.1] * 100))
wav("inf64.wav", fmt(3, 1, 48000, 64), float64([0.1] * 100 + [1e300] + [0.1] * 100))
wav("three.wav", fmt(1, 3, 48000, 16), pcm16(tone(480, 48000, 3)))
wav("alaw.wav", fmt(6, 1, 48000, 8), bytes(480))
wav("bext.wav", fmt(1, 2, 48000, 16), pcm16(t), before=struct.pack("<4sI", b"bext", 0xFFFFFFF0) + bytes(8))
# A FLAC stream header declaring 2^36 - 1 samples and no frames at all.
info = (48000 << 44) | (1 << 41) | (15 << 36) | (2**36 - 1)
with open(f"{work}/hollow.flac", "wb") as f:
    f.write(b"fLaC" + bytes([0x80, 0, 0, 34]) + struct.pack(">HH", 4096, 4096) + bytes(6) + struct.pack(">Q", info) + bytes(16))
EOF
printf 'not audio' > "$work/text.wav"
ln -s take.wav "$work/link.wav"
ln "$work/take.wav" "$work/hard.wav"
mkdir "$work/folder.wav"
cd "$work" || exit 1

# Failures: name | pattern the one-line message must contain | arguments (W is the work folder).
W="$work" P="$presets"
while IFS='|' read -r name pattern args; do
    [ -z "$name" ] && continue
    name=$(trim "$name") pattern=$(trim "$pattern")
    eval "set -- $args"
    before=$(snapshot)
    output=$(run "$@" 2>&1)
    code=$?
    if [ $code -eq 0 ]; then
        fail "$name: exited 0: $output"
    elif ! grep -qi -- "$pattern" <<<"$output"; then
        fail "$name: message lacks '$pattern': $output"
    elif [ "$(wc -l <<<"$output")" -ne 1 ]; then
        fail "$name: more than one line: $output"
    elif [ "$(snapshot)" != "$before" ]; then
        fail "$name: files changed: $(diff <(echo "$before") <(snapshot))"
    else
        echo "ok   $name: $output"
    fi
    rm -f "$work"/new "$work"/new.* # so one wrongly written output does not fail the cases after it
done <<'EOF'
one file is not taken for the output | type zt4-render INPUT OUTPUT to process a file, or zt4-render --demo OUTPUT | --program 6 $W/take.wav
no files at all                      | no files given | --program 1
demo without an output               | no output file given | --demo
demo with two files                  | --demo renders the built-in demo into one OUTPUT | --demo $W/take.wav $W/new.wav
existing output without --overwrite  | exists; add --overwrite | --demo $W/take.wav
output is the input                  | is the input file | $W/take.wav $W/take.wav
output is the input, other spelling  | is the input file | --overwrite $W/take.wav $W/./take.wav
output is the input, symbolic link   | is the input file | --overwrite $W/take.wav $W/link.wav
output is the input, hard link       | is the input file | --overwrite $W/take.wav $W/hard.wav
output is a folder                   | is a folder | --demo --overwrite $W/folder.wav
output folder missing                | folder does not exist | --demo $W/nowhere/new.wav
output format unknown                | end it with .wav, .flac, .aif or .aiff | --demo $W/new.mp3
output without extension             | end it with .wav, .flac, .aif or .aiff | --demo $W/new
32 bits in FLAC                      | not available for FLAC, which holds 16 or 24 bits | --demo --bits 32 $W/new.flac
32 bits in AIFF                      | not available for AIFF | --demo --bits 32 $W/new.aiff
unknown option                       | ^zt4-render: unknown option --frobnicate (see --help)$ | --frobnicate --demo $W/new.wav
unknown quality                      | --quality must be standard or high | --quality best --demo $W/new.wav
option without its value             | --block needs a value (see --help) | --demo $W/new.wav --block
listing with a file                  | takes no file names | --list-params $W/new.wav
rate with a file                     | --rate | --rate 44100 $W/take.wav $W/new.wav
seconds beyond a day                 | at most 86400 | --demo --seconds 100000 $W/new.wav
seconds absurd                       | at most 86400 | --demo --seconds 1e300 $W/new.wav
no seconds                           | --seconds | --demo --seconds 0 $W/new.wav
change past the end                  | past the end of the audio (8.000 s) | --demo --at 9:drive1=3 $W/new.wav
change past a shortened end          | past the end of the audio (1.000 s) | --demo --seconds 1 --at 1:drive1=3 $W/new.wav
change after the last block boundary | after the last block boundary | --demo --seconds 1 --block 4096 --at 0.99:drive1=3 $W/new.wav
change past the end of a file        | past the end of the audio (0.500 s) | --at 0.6:mute1=on $W/take.wav $W/new.wav
change without a time                | --at | --demo --at drive1=3 $W/new.wav
change of an unknown parameter       | unknown parameter | --demo --at 1:nothing=1 $W/new.wav
change out of range                  | out of range | --demo --at 0.5:xover1=5 $W/new.wav
quality changed part-way             | quality cannot change during a render | --demo --at 1:quality=high $W/new.wav
unknown program                      | unknown program | --demo --program "No Such" $W/new.wav
program index too high               | unknown program | --demo --program 17 $W/new.wav
unknown parameter                    | unknown parameter | --demo --set nothing=1 $W/new.wav
preset of another plug-in            | belongs to another plug-in | --demo --preset $P/other-plug-in $W/new.wav
preset damaged                       | damaged | --demo --preset $P/damaged-cut-short $W/new.wav
preset that is no preset             | no VST3 preset | --demo --preset $W/take.wav $W/new.wav
preset missing                       | does not exist | --demo --preset $W/nothing.vstpreset $W/new.wav
value out of range                   | out of range 30 ... 3000 Hz | --demo --set xover1=5 $W/new.wav
not a number                         | not a number for drive1 (in dB) | --demo --set drive1=loud $W/new.wav
wrong unit                           | not a number for xover1 (in Hz) | --demo --set xover1=3dB $W/new.wav
Off for a crossover                  | not a number | --demo --set xover1=Off $W/new.wav
bad choice                           | not a choice | --demo --set shape1=Bitcrush $W/new.wav
bad switch                           | is a switch | --demo --set solo1=maybe $W/new.wav
choice by number, not as shown       | not a choice | --demo --set shape1=3 $W/new.wav
switch as true, not as shown         | is a switch | --demo --set solo1=true $W/new.wav
comma where no locale writes one     | not a number for drive1 | --demo --set drive1=4,5 $W/new.wav
hexadecimal seconds                  | --seconds | --demo --seconds 0x1 $W/new.wav
bad block                            | --block | --demo --block 0 $W/new.wav
input missing                        | no such file | $W/missing.wav $W/new.wav
input not audio                      | not a WAV, AIFF or FLAC file | $W/text.wav $W/new.wav
input a folder                       | is a folder | $W/folder.wav $W/new.wav
header claims 4 GiB in 44 bytes      | holds no audio (its header declares more than the file holds) | $W/huge.wav $W/new.wav
FLAC header claims 2^36 samples      | holds no audio | $W/hollow.flac $W/new.wav
empty input                          | holds no audio | $W/empty.wav $W/new.wav
metadata chunk claims 4 GiB          | "bext" chunk runs past the end of the file | $W/bext.wav $W/new.wav
input at 4 kHz                       | input is at 4000 Hz; zt4-render processes 8000 to 384000 Hz | $W/rate4k.wav $W/new.wav
input at 768 kHz                     | input is at 768000 Hz | $W/rate768k.wav $W/new.wav
input with three channels            | 3 channels | $W/three.wav $W/new.wav
input in A-law                       | WAV sample format 0x0006 is not supported | $W/alaw.wav $W/new.wav
input holding NaN                    | not a finite number at 0.002 s | $W/nan.wav $W/new.wav
64-bit input beyond float            | not a finite number | $W/inf64.wav $W/new.wav
EOF

# Good runs: name | arguments; each writes its OUTPUT (the last argument) and prints one summary line.
while IFS='|' read -r name args; do
    [ -z "$name" ] && continue
    name=$(trim "$name")
    eval "set -- $args"
    target="${!#}"
    output=$(run "$@" 2>"$work/stderr")
    code=$?
    if [ $code -ne 0 ]; then
        fail "$name: exit $code: $output $(cat "$work/stderr")"
    elif [ ! -s "$target" ] || ! grep -q '^program ".*latency' <<<"$output"; then
        fail "$name: no output or summary: $output"
    elif ls -A "$work" | grep -q '\.part$'; then
        fail "$name: left a temporary file: $(ls "$work")"
    else
        printf 'ok   %.200s\n' "$name: $output"
    fi
done <<'EOF'
demo through a named program | --demo --program "drum smasher" --rate 44100 --block 333 $W/demo.wav
file with settings           | --set xover1=300 --set shape2=Fuzz --set solo1=on --compensate-latency --bits 24 $W/demo.wav $W/processed.wav
value texts as --set takes   | --demo --seconds 1 --set lowCut=Off --set highCut=off --set xover3=4.05kHz --set drive1=+3.0dB --set bmix2=50% --set shape3=fold --set solo2=On $W/texts.wav
16-bit in                    | --compensate-latency $W/take.wav $W/from16.wav
32-bit float in              | --compensate-latency $W/f32.wav $W/from32.wav
64-bit float in              | --compensate-latency $W/f64.wav $W/from64.wav
64-bit float extensible in   | --compensate-latency $W/f64ext.wav $W/from64ext.wav
FLAC out                     | --demo --seconds 1 $W/demo.flac
FLAC 16-bit out              | --demo --seconds 1 --bits 16 $W/demo16.flac
AIFF out                     | --keep-latency --demo --seconds 1 $W/demo.aif
AIFF 16-bit out              | --demo --seconds 1 --bits 16 $W/demo16.aiff
WAV 16-bit out               | --demo --seconds 1 --bits 16 $W/demo16.wav
FLAC in                      | $W/demo.flac $W/fromflac.wav
AIFF in                      | --keep-latency --mono $W/demo.aif $W/fromaiff.wav
a day of seconds is the whole demo | --keep-latency --demo --seconds 86400 $W/day.wav
a name that starts with -    | --demo --seconds 1 -- -dash.wav
a recording cut short        | --keep-latency $W/short.wav $W/fromshort.wav
standard quality             | --demo --program 1 --seconds 1 --quality standard $W/standard.wav
high quality                 | --demo --program 1 --seconds 1 --quality high $W/high.wav
auto level on                | --demo --program 1 --seconds 1 --set autoLevel=on $W/autolevel.wav
program 12                   | --demo --program 12 --seconds 1 $W/program12.wav
preset of program 12         | --demo --preset $P/panel-program-12 --seconds 1 $W/preset12.wav
preset, then a setting       | --demo --preset $P/panel-program-12 --set drive1=0dB --seconds 1 $W/preset12set.wav
EOF

# A preset the panel saved from a program renders as the program; --set still applies after it.
cmp -s "$work/program12.wav" "$work/preset12.wav" || fail "--preset of program 12 renders other than --program 12"
cmp -s "$work/preset12.wav" "$work/preset12set.wav" && fail "--set after --preset changed nothing"
run --demo --seconds 1 --preset "$presets/panel-program-12" --overwrite "$work/preset12.wav" | grep -q '^program "panel-program-12"' \
    || fail "the summary names the preset"

# AUTO LEVEL takes down what Drum Smasher's drive adds: the same program without it is another render.
cmp -s "$work/standard.wav" "$work/autolevel.wav" && fail "--set autoLevel=on renders as without it"

# The high-quality path is another path, with a longer latency of its own.
standard_latency=$(run --demo --program 1 --seconds 1 --quality standard --overwrite "$work/standard.wav" 2>/dev/null | sed -n 's/.*| latency \([0-9]*\) .*/\1/p')
high_latency=$(run --demo --program 1 --seconds 1 --quality high --overwrite "$work/high.wav" 2>/dev/null | sed -n 's/.*| latency \([0-9]*\) .*/\1/p')
[ -n "$standard_latency" ] && [ -n "$high_latency" ] && [ "$high_latency" -gt "$standard_latency" ] \
    || fail "high quality reports a longer latency ($standard_latency, $high_latency)"
cmp -s "$work/standard.wav" "$work/high.wav" && fail "high quality renders the standard path"

# What the files hold: format by extension, bits, length.
python3 - "$work" <<'EOF' || failures=$((failures + 1))
import struct, sys
work = sys.argv[1]
bad = 0
def check(ok, what):
    global bad
    print(("ok   " if ok else "FAIL ") + what)
    bad += not ok
def head(name, n=64): return open(f"{work}/{name}", "rb").read(n)
def wav_info(name):
    data = open(f"{work}/{name}", "rb").read()
    pos, info = 12, {}
    while pos + 8 <= len(data):
        kind, size = struct.unpack("<4sI", data[pos:pos + 8])
        if kind == b"fmt ": info["tag"], info["channels"], _, _, info["align"], info["bits"] = struct.unpack("<HHIIHH", data[pos + 8:pos + 24])
        if kind == b"data": info["frames"] = size // info["align"]
        pos += 8 + size + (size & 1)
    return info
check(head("demo.flac")[:4] == b"fLaC", "a .flac output is FLAC")
check(head("demo.aif")[:4] == b"FORM" and head("demo.aif")[8:12] == b"AIFF", "an .aif output is AIFF")
check(head("demo16.aiff")[:4] == b"FORM", "an .aiff output is AIFF")
check(wav_info("demo.wav")["bits"] == 32 and wav_info("demo.wav")["tag"] in (3, 0xFFFE), "WAV is 32-bit float by default")
check(wav_info("demo16.wav")["bits"] == 16, "--bits 16 writes 16-bit WAV")
check((struct.unpack(">Q", head("demo.flac")[18:26])[0] >> 36) & 31 == 23, "FLAC is 24-bit by default")
check((struct.unpack(">Q", head("demo16.flac")[18:26])[0] >> 36) & 31 == 15, "--bits 16 writes 16-bit FLAC")
check(open(f"{work}/from64.wav", "rb").read() == open(f"{work}/from32.wav", "rb").read(), "64-bit float input reads as its 32-bit twin")
check(open(f"{work}/from64ext.wav", "rb").read() == open(f"{work}/from32.wav", "rb").read(), "extensible 64-bit float input too")
check(wav_info("from16.wav")["frames"] == 24000, "a file's render is as long as the file")
check(wav_info("fromshort.wav")["frames"] == 4800, "a file cut short renders what it holds")
check(wav_info("day.wav")["frames"] == 384000, "--seconds beyond the demo renders all of it")
check(wav_info("fromaiff.wav")["frames"] == 48000 and wav_info("fromaiff.wav")["channels"] == 1, "AIFF input, mixed to mono")
sys.exit(1 if bad else 0)
EOF
grep -q "ends before its header says" "$work/stderr" # the last good run's messages || fail "a file cut short is reported: $(cat "$work/stderr")"
[ -s "$work/-dash.wav" ] || fail "-- lets OUTPUT start with -"

# --overwrite replaces an existing file.
cp "$work/take.wav" "$work/mine.wav"
"$render" --demo --overwrite --seconds 1 "$work/mine.wav" >/dev/null || fail "--overwrite"
cmp -s "$work/take.wav" "$work/mine.wav" && fail "--overwrite left the existing file as it was"

# ... and keeps the permissions of the file it replaces.
for mode in 444 600; do
    cp "$work/take.wav" "$work/mode$mode.wav"
    chmod "$mode" "$work/mode$mode.wav"
    "$render" --demo --overwrite --seconds 1 "$work/mode$mode.wav" >/dev/null || fail "--overwrite of a $mode file"
    cmp -s "$work/take.wav" "$work/mode$mode.wav" && fail "--overwrite left the $mode file as it was"
    [ "$(stat -c %a "$work/mode$mode.wav")" = "$mode" ] \
        || fail "--overwrite made a $mode file $(stat -c %a "$work/mode$mode.wav")"
done

# A run that fails part-way, or is interrupted, over an existing file with --overwrite leaves it as it was.
before=$(snapshot)
"$render" --overwrite "$work/nan.wav" "$work/take.wav" 2>/dev/null && fail "a failing render with --overwrite exited 0"
[ "$(snapshot)" = "$before" ] || fail "a failing render with --overwrite changed the files"
# Ctrl-C, and a closed terminal or SSH session, which sends SIGHUP. Meanwhile the render in progress is a
# hidden .part file that no audio glob takes for a finished file.
for signal in INT HUP; do
    before=$(snapshot)
    "$render" --overwrite --demo --rate 384000 --block 1 "$work/take.wav" >/dev/null 2>&1 &
    pid=$!
    part=
    for _ in $(seq 300); do part=$(ls -A "$work" | grep '\.part$') && break; sleep 0.1; done
    [[ "$part" == .take.wav.*.part ]] || fail "the render in progress is $part, not a hidden .take.wav.*.part"
    (cd "$work" && compgen -G "*.wav" | grep -qF "$part") && fail "*.wav matches the render in progress $part"
    kill -$signal $pid
    wait $pid
    code=$?
    expected=$((128 + $(kill -l $signal)))
    [ $code -eq $expected ] || fail "a render interrupted by SIG$signal exits $expected, not $code"
    after=$(snapshot)
    [ "$after" = "$before" ] || fail "a render interrupted by SIG$signal changed the files: $(diff <(echo "$before") <(echo "$after"))"
done

# The summary tells what the file holds beyond full scale: an integer file clipped, a float file kept.
loud=(--demo --seconds 1 --set output=12 --set mix=100)
output=$(run "${loud[@]}" --bits 16 "$work/loud16.wav") || fail "a loud 16-bit render"
grep -q 'peak 0.0 dBFS | clip yes, [0-9]* samples clipped at 0 dBFS in the file$' <<<"$output" \
    || fail "a clipped 16-bit file: $output"
output=$(run "${loud[@]}" "$work/loudfloat.wav") || fail "a loud float render"
grep -q 'peak [1-9][0-9.]* dBFS | clip yes, [0-9]* samples above 0 dBFS, kept in the float file$' <<<"$output" \
    || fail "a float file beyond full scale: $output"
output=$(run --demo --seconds 1 --set output=-12 --bits 16 "$work/quiet16.wav") || fail "a quiet 16-bit render"
grep -q '| clip no$' <<<"$output" || fail "a file within full scale: $output"

# Listings: readable columns, a program's own values, and every value text accepted back by --set.
output=$("$render" --list-programs) || fail "list programs"
grep -q "60s Lead" <<<"$output" || fail "program list: $output"
python3 - "$render" <<'EOF' || failures=$((failures + 1))
import re, subprocess, sys
render = sys.argv[1]
def listing(*args):
    run = subprocess.run([render, "--list-params", *args], capture_output=True, text=True)
    if run.returncode != 0:
        print("FAIL --list-params", *args[:4], "...:", run.stderr.strip())
        sys.exit(1)
    lines = run.stdout.splitlines()
    starts = [m.start() for m in re.finditer(r"(?<=  )\S", lines[0])]
    rows = [[line[a:b].strip() for a, b in zip([0] + starts, starts + [None])] for line in lines]
    aligned = all(line[s - 1] == " " and line[s] != " " for line in lines for s in starts[:-1])
    return lines[0], rows[1:], aligned
names = [line.split(None, 1)[1] for line in subprocess.run([render, "--list-programs"], check=True, capture_output=True,
                                                         text=True).stdout.splitlines()]
bad = 0
header, init, aligned = listing()
if not aligned or len(init) != 34 or header.split()[:4] != ["id", "name", "range", "default"]:
    print("FAIL --list-params columns", header); bad += 1
if [r[3] for r in init] != [r[4] for r in init]:
    print("FAIL without a program the current values are the defaults"); bad += 1
for program in range(17):
    header, rows, aligned = listing("--program", str(program))
    sets = [a for r in rows for a in ("--set", f"{r[0]}={r[4]}")]
    again = listing("--program", "0", *sets)[1]
    if [r[4] for r in again] != [r[4] for r in rows]:
        print(f"FAIL program {program}: --set did not take back what --list-params shows:",
              [(a[0], a[4], b[4]) for a, b in zip(rows, again) if a[4] != b[4]]); bad += 1
    if not header.endswith(names[program]) or (program > 0 and [r[4] for r in rows] == [r[4] for r in init]):
        print(f"FAIL --list-params --program {program} shows the program's values under its name:", header); bad += 1
print("ok   --list-params round trip through --set" if not bad else "")
sys.exit(1 if bad else 0)
EOF

output=$("$render" --help) || fail "--help exits 0"
for option in --overwrite --output-dir --jobs --report --keep-latency --loudness; do
    grep -q -- "$option" <<<"$output" || fail "--help lists $option"
done
output=$("$render" --version) || fail "--version exits 0"
grep -qx 'zt4-render [0-9]*\.[0-9]*\.[0-9]*' <<<"$output" || fail "--version prints the version: $output"

if [ $failures -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all passed"
