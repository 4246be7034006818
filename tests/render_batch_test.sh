#!/usr/bin/env bash
# zt4-render over many files: folders into --output-dir, several jobs, the report checked against measurements
# taken here, outputs against single renders, failures that stop no other file, interruptions that leave only
# complete files and a report of exactly those, pipes, the loudness target, and GNU parallel's recipe.
set -u
render="$(realpath "$1")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }
trim() { local text="${1#"${1%%[! ]*}"}"; echo "${text%"${text##*[! ]}"}"; }
run() { timeout 300 "$render" "$@"; }
snapshot() { (cd "$work" && find . \( -type f -o -type l \) -print0 | sort -z | xargs -0 sha256sum); }
cd "$work" || exit 1

# The inputs: the built-in demo through a few programs, mono and stereo, at 44.1, 48 and 96 kHz, as WAV, FLAC
# and AIFF, with a sub-folder for --recursive.
mkdir -p in/sub
n=0
for format in wav flac aiff; do
    for rate in 44100 48000 96000; do
        for layout in stereo mono; do
            n=$((n + 1))
            folder=in
            [ $((n % 4)) -eq 0 ] && folder=in/sub
            mono=()
            [ $layout = mono ] && mono=(--mono)
            run --demo --keep-latency --program $((n % 17)) --seconds 1.$((n % 5)) --rate $rate "${mono[@]}" \
                "$folder/take$n-$rate-$layout.$format" >/dev/null || fail "making input $n"
        done
    done
done
inputs=$(cd in && find . -type f | sed 's|^\./||' | sort)
count=$(wc -l <<<"$inputs")

# Reads the outputs and the JSON Lines report, and checks every line against the file it names: the rate,
# channels and length the file holds, its sample peak, and its integrated loudness by BS.1770 computed here.
cat > check_report.py <<'EOF'
import json, math, struct, sys
report, expected = sys.argv[1], int(sys.argv[2])
bad = 0
def check(ok, what):
    global bad
    if not ok:
        print("FAIL", what); bad += 1

def read_float_wav(path):
    data = open(path, "rb").read()
    pos, fmt, frames = 12, None, None
    while pos + 8 <= len(data):
        kind, size = struct.unpack("<4sI", data[pos:pos + 8])
        if kind == b"fmt ": fmt = struct.unpack("<HHIIHH", data[pos + 8:pos + 24])
        if kind == b"data": body = data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    tag, channels, rate, _, align, bits = fmt
    assert bits == 32, path
    values = struct.unpack("<%df" % (len(body) // 4), body)
    return rate, [values[c::channels] for c in range(channels)]

def biquad(x, b, a):
    b0, b1, b2 = (v / a[0] for v in b); a1, a2 = a[1] / a[0], a[2] / a[0]
    y, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
    for s in x:
        o = b0 * s + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, s, y1, o
        y.append(o)
    return y

def k_weighted(x, rate):
    # BS.1770's pre-filter (a high shelf) and RLB high-pass, from the analogue prototype whose bilinear
    # transform gives the standard's own coefficients at 48 kHz, so that they hold at every rate.
    f0, G, Q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    K = math.tan(math.pi * f0 / rate)
    Vh = 10 ** (G / 20)
    Vb = Vh ** 0.4996667741545416
    shelf = ([Vh + Vb * K / Q + K * K, 2 * (K * K - Vh), Vh - Vb * K / Q + K * K], [1 + K / Q + K * K, 2 * (K * K - 1), 1 - K / Q + K * K])
    f0, Q = 38.13547087613982, 0.5003270373253953
    K = math.tan(math.pi * f0 / rate)
    a0 = 1 + K / Q + K * K
    high = ([a0, -2 * a0, a0], [a0, 2 * (K * K - 1), 1 - K / Q + K * K])
    return biquad(biquad(x, *shelf), *high)

def integrated(channels, rate):
    weighted = [k_weighted(c, rate) for c in channels]
    step = round(rate / 10)
    powers = []
    for start in range(0, len(weighted[0]) - 4 * step + 1, step):
        powers.append(sum(sum(v * v for v in c[start:start + 4 * step]) / (4 * step) for c in weighted))
    lufs = lambda p: -0.691 + 10 * math.log10(p) if p > 0 else -math.inf
    gated = [p for p in powers if lufs(p) > -70]
    if not gated: return None
    relative = lufs(sum(gated) / len(gated)) - 10
    gated = [p for p in gated if lufs(p) > relative]
    return lufs(sum(gated) / len(gated))

lines = open(report).read().splitlines()
check(len(lines) == expected, f"{len(lines)} report lines, not {expected}")
for line in lines:
    r = json.loads(line)
    name = r["input"]
    check(r["error"] is None, f"{name}: {r['error']}")
    if r["error"] is not None: continue
    rate, channels = read_float_wav(r["output"])
    frames = len(channels[0])
    check(r["sampleRate"] == rate and r["channels"] == len(channels), f"{name}: rate and channels {r['sampleRate']} {r['channels']}")
    check(abs(r["lengthSeconds"] - frames / rate) < 1e-5, f"{name}: length {r['lengthSeconds']} against {frames / rate}")
    peak = 20 * math.log10(max(abs(v) for c in channels for v in c))
    check(abs(r["peakDbfs"] - peak) < 0.002, f"{name}: peak {r['peakDbfs']} against {peak:.3f}")
    check(peak - 0.002 <= r["truePeakDbtp"] <= peak + 3, f"{name}: true peak {r['truePeakDbtp']} against the sample peak {peak:.3f}")
    lufs = integrated(channels, rate)
    check(abs(r["loudnessLufs"] - lufs) < 0.01, f"{name}: loudness {r['loudnessLufs']} against {lufs:.3f}")
    overs = sum(abs(v) > 1.0 for c in channels for v in c)
    check(r["latencyCompensated"] is True and r["latencySamples"] > 0 and r["overs"] == overs, f"{name}: latency, overs ({overs}) {line}")
print("ok   every report line against its file" if not bad else f"{bad} report checks failed")
sys.exit(1 if bad else 0)
EOF

# Every file, two at a time, as float WAV, with a JSON Lines report checked line by line.
mkdir wav
output=$(run in --recursive --output-dir wav --format wav --jobs 2 --report wav.json 2>&1)
code=$?
if [ $code -ne 0 ] || [ -n "$output" ]; then
    fail "a folder into --output-dir exits $code and prints nothing when not on a terminal: $output"
fi
for input in $inputs; do
    [ -s "wav/${input%.*}.wav" ] || fail "no output for $input"
done
python3 check_report.py wav.json "$count" || failures=$((failures + 1))

# In each input's own format, outputs byte for byte as single renders of the same file make them.
mkdir native single
run in --recursive --output-dir native -j 2 --report native.csv || fail "native formats exit $?"
same=0
for input in $inputs; do
    mkdir -p "single/$(dirname "$input")"
    run "in/$input" "single/$input" >/dev/null || fail "single render of $input"
    if cmp -s "native/$input" "single/$input"; then same=$((same + 1)); else fail "batch output of $input differs from its single render"; fi
done
[ $same -eq "$count" ] && ok "$same batch outputs are their single renders byte for byte"
[ "$(head -1 native.csv | cut -d, -f1-4)" = "input,output,program,quality" ] && [ "$(wc -l <native.csv)" -eq $((count + 1)) ] \
    || fail "the CSV report: a header and a row per file: $(head -2 native.csv)"

# A render lines up with its input by default and keeps its tail; --compensate-latency stops at the input's
# length; --keep-latency leaves it late by the latency.
one=in/take1-44100-stereo.wav
run "$one" aligned.wav >/dev/null && run --compensate-latency "$one" compensated.wav >/dev/null \
    && run --keep-latency "$one" late.wav >/dev/null || fail "the latency modes"
latency=$(run --keep-latency --overwrite "$one" late.wav | sed -n 's/.*| latency \([0-9]*\) .*/\1/p')
python3 - "$one" "$latency" <<'EOF' || failures=$((failures + 1))
import struct, sys
def floats(path):
    data = open(path, "rb").read(); pos = 12
    while pos + 8 <= len(data):
        kind, size = struct.unpack("<4sI", data[pos:pos + 8])
        if kind == b"data": return struct.unpack("<%df" % (size // 4), data[pos + 8:pos + 8 + size])
        pos += 8 + size + (size & 1)
frames, latency = len(floats(sys.argv[1])) // 2, int(sys.argv[2])
aligned, compensated, late = floats("aligned.wav"), floats("compensated.wav"), floats("late.wav")
bad = 0
for ok, what in [
    (len(compensated) == len(late) == 2 * frames, "--compensate-latency and --keep-latency are as long as the input"),
    (late[2 * latency:] == compensated[:2 * (frames - latency)],
     "--keep-latency is the compensated render, late by the latency"),
    (len(aligned) > 2 * frames and aligned[:2 * frames] == compensated, "the default is the compensated render, and its tail"),
    (max(map(abs, aligned[-2 * 2400:])) < 1e-6 and max(map(abs, aligned[2 * frames:])) > 1e-6,
     "the tail runs until the output has died away, no further than 50 ms of silence")]:
    print(("ok   " if ok else "FAIL ") + what); bad += not ok
sys.exit(bad)
EOF

# A file that fails stops no other; the exit code and the summary say which failed, the report has its error.
mkdir mixed out-mixed
cp in/take1-44100-stereo.wav in/take7-44100-stereo.flac mixed/
printf 'not audio' > mixed/broken.wav
output=$(run mixed --output-dir out-mixed --report mixed.json 2>&1)
code=$?
[ $code -eq 1 ] || fail "a batch with a broken file exits 1, not $code"
grep -q "1 of 3 files failed: mixed/broken.wav$" <<<"$output" || fail "the summary names the failed file: $output"
[ -s out-mixed/take1-44100-stereo.wav ] && [ -s out-mixed/take7-44100-stereo.flac ] && [ ! -e out-mixed/broken.wav ] \
    || fail "the other files of a batch with a broken one: $(ls out-mixed)"
python3 -c "
import json, sys
lines = [json.loads(l) for l in open('mixed.json')]
errors = {l['input']: l['error'] for l in lines}
sys.exit(0 if len(lines) == 3 and 'not a WAV' in (errors['mixed/broken.wav'] or '') and errors['mixed/take1-44100-stereo.wav'] is None else 1)
" || fail "the report of a batch with a broken file: $(cat mixed.json)"

# Batches that must leave every file as it was: name | pattern the messages must contain | arguments.
mkdir same other empty
cp in/take1-44100-stereo.wav same/
cp in/take1-44100-stereo.wav other/
cp in/take1-44100-stereo.wav other/x.wav
cp in/take13-44100-stereo.aiff same/x.aiff
cp in/take1-44100-stereo.wav existing.wav
cp in/take1-44100-stereo.wav existing.json
python3 -c "import wave; w = wave.open('silent.wav', 'wb'); w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000); w.writeframes(bytes(4 * 48000))"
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
    elif [ "$(snapshot)" != "$before" ]; then
        fail "$name: files changed: $(diff <(echo "$before") <(snapshot))"
    else
        echo "ok   $name: $(head -1 <<<"$output")"
    fi
done <<'EOF'
output folder missing                 | the output folder | in --output-dir nowhere
outputs in their inputs' folder       | is the input file | --overwrite same --output-dir same
an output existing                    | exists; add --overwrite | other/take1-44100-stereo.wav --output-dir same
an output that is another input       | is the input "other/x.wav" of this run | --format wav --overwrite same/x.aiff other/x.wav --output-dir other
a folder without audio                | holds no .wav, .flac, .aif or .aiff files (add --recursive | empty --output-dir other
a report of another kind              | --report writes JSON Lines | in --output-dir other --report existing.wav
the report existing as JSON           | exists; add --overwrite | in --output-dir other --report wav.json
the report as an input                | is an input | --overwrite existing.json --output-dir other --report existing.json
32 bits in FLAC                       | --bits 32 is not available for FLAC | in --output-dir other --format flac --bits 32
unknown format                        | --format must be wav, flac or aiff | in --output-dir other --format mp3
no jobs                               | --jobs must be a whole number from 1 | in --output-dir other --jobs 0
standard input in a batch             | standard input (-) is rendered alone | - --output-dir other
demo into a folder                    | --demo renders into one OUTPUT | --demo --output-dir other
folders without --output-dir          | --recursive reads folders of inputs | --recursive in out.wav
three names without --output-dir      | give a folder for them | in/a.wav in/b.wav in/c.wav
--format against the extension        | --format flac does not match OUTPUT "out.wav", whose extension names WAV | --format flac existing.wav out.wav
a loudness beyond 0 LUFS              | --loudness must be | --loudness 3 existing.wav out.wav
a true-peak limit above 0             | --true-peak-max must be | --loudness -14 --true-peak-max 1 existing.wav out.wav
a loudness that would clip            | would take its true peak to | --loudness -3 existing.wav out.wav
a loudness target on silence          | too short or too quiet | --loudness -14 silent.wav out.wav
EOF

# Two inputs of one name: the first is rendered, the second refused.
mkdir dup
output=$(run same/take1-44100-stereo.wav other/take1-44100-stereo.wav --output-dir dup 2>&1)
code=$?
[ $code -eq 1 ] && grep -q 'other/take1-44100-stereo.wav: its output .* is also the output of "same/take1-44100-stereo.wav"' <<<"$output" \
    && [ "$(ls dup)" = take1-44100-stereo.wav ] || fail "two inputs of one name ($code): $output $(ls dup)"

# Pipes: WAV in from standard input and out to standard output, the summary on standard error.
run "$one" file.wav >/dev/null
run - - <"$one" >piped.wav 2>piped.err || fail "- - exits $?"
cmp -s file.wav piped.wav && ok "standard input to standard output is the file's render" || fail "a piped render differs from the file's"
grep -q '^program "Init" | latency' piped.err || fail "the summary of a piped render goes to standard error: $(cat piped.err)"
cat "$one" | run - viastdin.wav >/dev/null && cmp -s file.wav viastdin.wav || fail "standard input from a pipe into a file"
run "$one" - 2>/dev/null | cmp -s file.wav - || fail "a file to standard output through a pipe"

# The loudness target: the output measures at it, the report tells the gain, a refusal leaves no file.
run --loudness -23 --report loud.json "$one" loud.wav >/dev/null || fail "--loudness -23 exits $?"
python3 - <<'EOF' || failures=$((failures + 1))
import json, sys
r = json.loads(open("loud.json").readline())
plain = [json.loads(l) for l in open("wav.json") if json.loads(l)["input"] == "in/take1-44100-stereo.wav"][0]
ok = abs(r["loudnessLufs"] + 23) < 0.01 and abs(r["gainDb"] - (-23 - plain["loudnessLufs"])) < 0.01 \
     and abs(r["truePeakDbtp"] - (plain["truePeakDbtp"] + r["gainDb"])) < 0.01
print(("ok   " if ok else "FAIL ") + f"--loudness -23: {r['loudnessLufs']} LUFS with a gain of {r['gainDb']} dB")
sys.exit(0 if ok else 1)
EOF

# Interrupted from the keyboard, by kill and by a closed terminal at a few moments: only complete files are
# left, each byte for byte as an uninterrupted run makes it, and the report lists exactly those.
slow=(in --recursive --output-dir X --jobs 2 --quality high --format wav)
mkdir reference
run "${slow[@]/X/reference}" || fail "the uninterrupted run exits $?"
# The moments: as the first render starts, and after 3, 8 and 14 of the 18 files are complete.
for case in "INT 0" "TERM 3" "HUP 8" "INT 14"; do
    read -r signal done <<<"$case"
    rm -rf cut cut.json && mkdir cut
    timeout 300 "$render" "${slow[@]/X/cut}" --report cut.json 2>cut.err &
    pid=$!
    for _ in $(seq 3000); do
        if [ "$done" -eq 0 ]; then find cut -name '*.part' | grep -q . && break
        else [ -f cut.json ] && [ "$(wc -l <cut.json)" -ge "$done" ] && break; fi
        sleep 0.01
    done
    kill -"$signal" $pid
    wait $pid
    code=$?
    expected=$((128 + $(kill -l "$signal")))
    python3 - "$signal after $done files" "$code" "$expected" <<'EOF' || failures=$((failures + 1))
import filecmp, json, os, sys
what, code, expected = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
files = sorted(os.path.relpath(os.path.join(d, f), "cut") for d, _, fs in os.walk("cut") for f in fs)
listed = sorted(os.path.relpath(json.loads(l)["output"], os.path.abspath("cut")) for l in open("cut.json"))
problems = []
if code != expected: problems.append(f"exit {code}, not {expected}")
if len(files) == 18: problems.append("the run was complete before the signal")
if files != listed: problems.append(f"files {files} but report lines for {listed}")
problems += [f"{f} differs from the uninterrupted render" for f in files if not filecmp.cmp(f"cut/{f}", f"reference/{f}", shallow=False)]
print(("FAIL " if problems else "ok   ") + f"SIG{what}: {len(files)} complete files, as many report lines" + "; ".join([""] + problems))
sys.exit(1 if problems else 0)
EOF
done

# GNU parallel spreads the renders (over machines with --sshlogin; here over two local jobs), each with a
# report of its own, gathered into one afterwards: the recipe of the README.
mkdir spread spread-reports
find in -type f | parallel -j 2 "$render" --jobs 1 --quiet --format wav --report spread-reports/{#}.json {} spread/{/.}.wav \
    || fail "the GNU parallel recipe exits $?"
cat spread-reports/*.json >spread.json
python3 - "$count" <<'EOF' || failures=$((failures + 1))
import filecmp, json, os, sys
lines = [json.loads(l) for l in open("spread.json")]
problems = []
if len(lines) != int(sys.argv[1]): problems.append(f"{len(lines)} report lines, not {sys.argv[1]}")
wav = {json.loads(l)["input"][3:]: json.loads(l) for l in open("wav.json")}
for line in lines:
    name = os.path.relpath(line["input"], "in")
    if line["error"] is not None: problems.append(f"{name}: {line['error']}")
    elif not filecmp.cmp(line["output"], wav[name]["output"], shallow=False): problems.append(f"{name}: output differs from the batch's")
    elif any(line[k] != wav[name][k] for k in ("peakDbfs", "loudnessLufs", "lengthSeconds", "channels")): problems.append(f"{name}: figures differ")
print(("FAIL " if problems else "ok   ") + f"GNU parallel: {len(lines)} files and report lines as the batch's" + "; ".join([""] + problems))
sys.exit(1 if problems else 0)
EOF

# The progress line is for a terminal: drawn there (script gives the run one), never into a pipe or a file,
# nothing but errors with --quiet.
if script -qec "true" /dev/null >/dev/null 2>&1; then
    rm -rf tty && mkdir tty
    script -qec "$render ${slow[*]/X/tty} --jobs 1 --overwrite" /dev/null >tty.log 2>&1 </dev/null
    grep -q 'files, current.* left' tty.log && grep -q "files rendered in" tty.log \
        && ok "a terminal shows the progress and the summary" \
        || fail "a terminal shows the progress and the summary: $(tr '\r' '\n' <tty.log | tail -3)"
    script -qec "$render ${slow[*]/X/tty} --overwrite --quiet" /dev/null >tty.log 2>&1 </dev/null
    [ ! -s tty.log ] && ok "--quiet on a terminal prints nothing" || fail "--quiet on a terminal prints: $(cat tty.log)"
fi

if [ $failures -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all passed"
