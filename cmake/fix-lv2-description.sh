#!/usr/bin/env bash
# Mends three faults of the LV2 description (dsp.ttl) that Debian's JUCE 7.0.5 writes.
#
# 1. The maintainer's web address and e-mail, which the plug-in leaves empty, are written as the empty
#    IRI <>, which hosts read as the address of dsp.ttl itself; they are left out instead.
# 2. Debian's JUCE 7.0.5 writes each switch's and choice's scale points with normalised values (0, 0.25,
#    ... 1 for five shapes) while the parameter's range and every value the plug-in receives are plain
#    (0 ... 4). Hosts that offer the labels would then set "Fold" as 1, which the plug-in reads as "Tape".
#    The framework writes the points of a parameter with n steps as k / (n - 1), k = 0 ... n - 1, and
#    the plug-in's switches and choices run from their minimum in steps of one, so point k is minimum + k.
# 3. Every effect is written as a plain lv2:Plugin, so hosts that sort plug-ins by their class file it
#    under none; the description adds the class the VST3 names as its category, lv2:DistortionPlugin.
# A ui.ttl left from a build with an editor goes when the manifest no longer names it.
set -euo pipefail
ttl="$1"
awk '
    /^\t\tfoaf:(homepage|mbox) <> ;$/ { next }
    /^\tlv2:minimum / { minimum = $2 + 0 }
    /^\tlv2:maximum / { maximum = $2 + 0 }
    /^plug:/ { points = 0; name = $1 }
    /^\ta lv2:Plugin(, lv2:DistortionPlugin)? ;$/ { $0 = "\ta lv2:Plugin, lv2:DistortionPlugin ;"; classed++ }
    /^\t\trdf:value / { sub(/rdf:value [^ ]+ ;/, "rdf:value " (minimum + points) " ;"); points++ }
    /^\t\] \.$/ && points > 0 && maximum - minimum != points - 1 {
        print "fix-lv2-description: " name " has " points " scale points over " minimum " ... " maximum > "/dev/stderr"
        failed = 1
    }
    { print }
    END {
        if (classed != 1) {
            print "fix-lv2-description: " classed + 0 " plug-in classes to extend, not one" > "/dev/stderr"
            failed = 1
        }
        exit failed
    }
' "$ttl" > "$ttl.tmp"
mv "$ttl.tmp" "$ttl"
bundle=$(dirname "$ttl")
grep -q "<ui.ttl>" "$bundle/manifest.ttl" || rm -f "$bundle/ui.ttl"
