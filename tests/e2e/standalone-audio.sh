#!/usr/bin/env bash
# End to end: audio flows through the real standalone. A JACK client plays a 1 kHz sine into the
# application and records its outputs: with the preamp bypassed, every band flat and the output
# gain at -6 dB the level drops by 6 dB; with mid band 1 at +12 dB on 1 kHz it rises by 12 dB.
# Arguments: APP X11_CLOSE_TOOL STATE_TOOL JACK_PROBE
app=$1 closer=$2 statetool=$3 probe=$4
source "$(dirname "$0")/e2e-lib.sh"


measure() {
    e2e_start_app "$app"
    e2e_wait_ports
    sleep 1
    "$probe" 1000 0.25 3 >"$E2E_TMP/levels" || e2e_fail "the probe failed"
    e2e_close_app "$closer"
}

e2e_start_session "$closer"
"$statetool" set "$E2E_SETTINGS" preampBypass 1
"$statetool" set "$E2E_SETTINGS" outputGain -6
"$statetool" set "$E2E_SETTINGS" mid1Freq 1000

measure
read -r flatL flatR <"$E2E_TMP/levels"
echo "flat, output gain -6 dB: $flatL $flatR dB"
e2e_within "$flatL" -6 0.1 && e2e_within "$flatR" -6 0.1 || e2e_fail "expected -6 dB (+-0.1), measured $flatL $flatR"

"$statetool" set "$E2E_SETTINGS" mid1Gain 12
measure
read -r boostL boostR <"$E2E_TMP/levels"
echo "mid band 1 at +12 dB: $boostL $boostR dB"
riseL=$(awk -v a="$boostL" -v b="$flatL" 'BEGIN { print a - b }')
riseR=$(awk -v a="$boostR" -v b="$flatR" 'BEGIN { print a - b }')
e2e_within "$riseL" 12 0.2 && e2e_within "$riseR" 12 0.2 || e2e_fail "expected a 12 dB rise (+-0.2), measured $riseL $riseR"
echo "PASS: levels as expected"
