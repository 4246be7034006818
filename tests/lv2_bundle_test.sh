#!/usr/bin/env bash
# Reads the built LV2 bundle with Debian's lilv tools, as LV2 hosts do: the plug-in is listed under
# its URI, and its ports, presets and latency port are those of the processor the VST3 wraps.
set -u
bundle="$1" uri="$2" render="$3"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

if ! command -v lv2info >/dev/null; then
    echo "SKIP: lilv-utils is not installed"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Only the build's bundle (an installed copy in ~/.lv2 or /usr/lib/lv2 would carry the same URI), beside
# the LV2 core bundle from lv2-dev, which names the plug-in classes.
mkdir "$work/lv2"
ln -s "$bundle" "$work/lv2/"
[ -d /usr/lib/lv2/core.lv2 ] && ln -s /usr/lib/lv2/core.lv2 "$work/lv2/"
export LV2_PATH="$work/lv2"

listed=$(lv2ls 2>"$work/lv2ls.err")
[ "$listed" = "$uri" ] || fail "lv2ls lists \"$listed\", not $uri alone: $(cat "$work/lv2ls.err")"

lv2info "$uri" >"$work/info" 2>"$work/info.err" || fail "lv2info exits with $?: $(cat "$work/info.err")"
[ -s "$work/info.err" ] && fail "lilv complains: $(cat "$work/info.err")"
cat "$work/info"

info_field() { sed -n "s/^\t$1: *//p" "$work/info" | head -1; }
[ "$(info_field Name)" = "ZT-4 Multiband Fuzz" ] || fail "name is \"$(info_field Name)\""
[ "$(info_field Author)" = "Kestrow Audio" ] || fail "author is \"$(info_field Author)\""
# Hosts sort plug-ins by class; lilv names a class only when the LV2 core bundle is installed.
[ "$(info_field Class)" = "Distortion Plugin" ] || fail "class is \"$(info_field Class)\", not Distortion Plugin (is lv2-dev installed?)"
# The plug-in has no web address or e-mail; lilv must not find the description file's own address there.
grep -q "Author \(Email\|Homepage\):.*file:" "$work/info" && fail "author address points into the bundle"

# One block per port: "Port N:" followed by tab-indented lines.
port() { awk -v n="$1" '/^\tPort [0-9]+:/ { p = ($2 == n ":") } p' "$work/info"; }
symbols=$(sed -n 's/^\t\tSymbol: *//p' "$work/info" | tr '\n' ' ')
[ "$symbols" = "audio_in_1 audio_in_2 audio_out_1 audio_out_2 in out latency freeWheeling enabled " ] \
    || fail "port symbols: $symbols"
for n in 0 1; do port $n | grep -q "http://lv2plug.in/ns/lv2core#InputPort" || fail "port $n is no input"; done
for n in 0 1 2 3; do port $n | grep -q "http://lv2plug.in/ns/lv2core#AudioPort" || fail "port $n is no audio port"; done

latency_port=$(sed -n 's/^\tHas latency: *yes, reported by port \([0-9]*\)$/\1/p' "$work/info")
[ -n "$latency_port" ] || fail "no latency port: $(grep 'Has latency' "$work/info")"
port "$latency_port" | grep -q "Symbol: *latency" || fail "latency is reported by port $latency_port, not the latency port"
port "$latency_port" | grep -q "http://lv2plug.in/ns/lv2core#OutputPort" || fail "the latency port is no output"
port "$latency_port" | grep -q "reportsLatency" || fail "the latency port does not report latency"

# Presets: the factory programs by name, as the renderer (the processor) lists them.
awk '/^\tPresets:/ { p = 1; next } p && /^\t +[^ ]/ { sub(/^\t +/, ""); print; next } { p = 0 }' "$work/info" | sort > "$work/presets"
"$render" --list-programs | sed 's/^ *[0-9]* *//' | sort > "$work/programs"
diff "$work/programs" "$work/presets" > "$work/preset.diff" || fail "presets differ from the programs: $(cat "$work/preset.diff")"
[ "$(wc -l < "$work/presets")" -eq 17 ] || fail "$(wc -l < "$work/presets") presets"

# The framework's LV2 layer publishes parameters as patch:writable properties, not control ports,
# so lv2info lists them only in the description it writes: they are the processor's 34 by identifier.
lv2info -p "$work/description.ttl" "$uri" >/dev/null 2>&1 || fail "lv2info -p"
awk '/patch#writable>/ { p = 1 } p { print } p && / ;$/ { exit }' "$work/description.ttl" \
    | grep -o "<$uri:[A-Za-z0-9_]*>" | sed "s|<$uri:||; s|>||" | sort > "$work/writable"
"$render" --list-params | awk 'NR > 1 { print $1 }' | sort > "$work/params"
diff "$work/params" "$work/writable" > "$work/params.diff" || fail "writable parameters differ: $(cat "$work/params.diff")"
[ "$(wc -l < "$work/writable")" -eq 34 ] || fail "$(wc -l < "$work/writable") writable parameters"

# Hosts should not automate the quality (each choice has its own latency): the description says so with
# the port properties LV2 has for it, and of no other parameter. lv2info does not show the parameters'
# own descriptions, so they are read from the description file the framework writes, a subject a line.
marked=$(awk '
    /^[^ \t#@]/ { subject = $1 }
    /port-props#notAutomatic>|pprop:notAutomatic/ && /port-props#expensive>|pprop:expensive/ { print subject }
' "$bundle/dsp.ttl" | sed "s|^<$uri:||; s|>$||; s|^plug:||" | sort -u | tr '\n' ' ')
[ "$marked" = "quality " ] || fail "parameters marked not automatic and expensive: \"$marked\", not the quality alone"

[ $failures -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "ok: $uri with $(wc -l < "$work/writable") parameters, $(wc -l < "$work/presets") presets, latency on port $latency_port"
