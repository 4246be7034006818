#!/usr/bin/env bash
# Debian's jalv runs the LV2 bundle with its generic controls (jalv.gtk3 -g) on a JACK server's dummy
# driver, and asks the plug-in for its parameter values (patch:Get) when its controls open, as LV2 hosts
# do; -d dumps the messages between them. The plug-in must answer with a patch:Set for each of its 34
# parameters, holding its own value: the defaults at a plain start, the program's after jalv restored a
# state. Skipped without jalv, jackd, Xvfb or openbox.
set -u
bundle="$1" uri="$2"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

for tool in jalv.gtk3 jackd jack_wait stdbuf; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
source "$(dirname "${BASH_SOURCE[0]}")/virtual_display.sh"
work=$(mktemp -d)
jack_pid=
cleanup() {
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
    stop_virtual_display
    rm -rf "$work"
}
start_virtual_display || { code=$?; rm -rf "$work"; exit $code; }
trap cleanup EXIT

# A server of this test's own, so that no other JACK client or server is disturbed.
export JACK_DEFAULT_SERVER="zt4-jalv-$$" JACK_NO_AUDIO_RESERVATION=1
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jack_pid=$!
if ! timeout 10 jack_wait -w -t 10 >/dev/null 2>&1; then
    echo "jackd did not start: $(cat "$work/jackd.log")"
    exit 1
fi
# Only the build's bundle: an installed copy in ~/.lv2 or /usr/lib/lv2 would carry the same URI.
export LV2_PATH="$(cd "$(dirname "$bundle")" && pwd)"

# A state as jalv keeps one in a folder: the program "Tightener" (low cut 60 Hz, band 1 drive +20 dB).
mkdir "$work/state"
cat >"$work/state/state.ttl" <<TTL
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .
@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .

<> a pset:Preset ;
	lv2:appliesTo <$uri> ;
	state:state [ <$uri:Program> "5"^^xsd:int ] .
TTL

# The values the plug-in sends after jalv's patch:Get, one "parameter value" line each, last one kept.
answers() {
    awk -v prefix="<$uri:" '
        /^## UI => Plugin/ { ui = 1; next }
        /^## / { ui = 0 }
        ui && /a patch:Get/ { asked = 1 }
        asked && /patch:property/ { p = $2; sub(prefix, "", p); sub(/>$/, "", p) }
        asked && /patch:value/ && p != "" { v = $2; gsub(/"|\^\^xsd:float/, "", v); value[p] = v; p = "" }
        END { for (p in value) print p, value[p] }' "$1"
}

run_jalv() { # name, then jalv's options
    local name="$1" dump="$work/$1.dump"
    shift
    stdbuf -oL jalv.gtk3 -g -d "$@" >"$dump" 2>&1 &
    local pid=$!
    for _ in $(seq 100); do
        [ "$(answers "$dump" | wc -l)" -ge 34 ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -INT "$pid" 2>/dev/null
    sleep 0.5
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    answers "$dump" | sort >"$work/$name.values"
    grep -q "a patch:Get" "$dump" || fail "$name: jalv sent no patch:Get: $(head -20 "$dump")"
    [ "$(wc -l <"$work/$name.values")" -eq 34 ] || fail "$name: $(wc -l <"$work/$name.values") parameters answered, not 34"
}

value_of() { awk -v p="$2" '$1 == p { print $2 }' "$work/$1.values"; }
near() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(a != "" && d < 0.01 && d > -0.01) }'; }

run_jalv start "$uri"
near "$(value_of start lowCut)" 25 || fail "start: low cut is $(value_of start lowCut), not its default 25"
near "$(value_of start drive1)" 0 || fail "start: band 1 drive is $(value_of start drive1), not its default 0"

run_jalv restored -l "$work/state"
near "$(value_of restored lowCut)" 60 || fail "restored: low cut is $(value_of restored lowCut), not the program's 60"
near "$(value_of restored drive1)" 20 || fail "restored: band 1 drive is $(value_of restored drive1), not the program's 20"

[ $failures -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "ok: jalv's patch:Get answered with all 34 values, at a plain start and after a restored state"
