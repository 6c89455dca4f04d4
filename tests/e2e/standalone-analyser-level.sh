#!/usr/bin/env bash
# End to end: the spectrum page's analyser reads a steady tone at its level. A JACK client plays a
# 1031.25 Hz sine (a bin centre of the 4096-point analysis at 48 kHz) at -20 dBFS through the
# application with the preamp bypassed and the bands flat; the analyser has tilt 0. In the page's
# spectrum view, at scale 1, the top of the analyser's trace lies within two pixels of the row the
# page's level mapping gives -20 dB (0 dB at the plot's top row 48, -90 dB at its bottom, 806 rows).
# Arguments: APP X11_CLOSE_TOOL STATE_TOOL SCREEN_PROBE JACK_PROBE
app=$1 closer=$2 statetool=$3 probe=$4 jackprobe=$5
source "$(dirname "$0")/e2e-lib.sh"
e2e_require xdotool import

e2e_start_console_session "$closer" "$statetool"
settings=$E2E_SETTINGS
"$statetool" set "$settings" preampBypass 1
"$statetool" setpref "$settings" spectrum \
    "1,3,multi,1,0,24,0.8,1,ff8fe0c0,ffff3b4a,ffff9a1f,ffffe23a,ff5be85a,ff35e0d0,ff3f8ff0,ffc05cff,0,0"

e2e_open_console "$app" "$closer" "$probe"

"$jackprobe" 1031.25 0.1 60 >/dev/null 2>&1 &
tone=$!
E2E_PIDS+=($tone)

shows() { take && [ "$(pixel 600 20)" = "$1" ]; }
e2e_retry 10 shows ff121b20 || e2e_fail "the console's title band is not showing before SPECTRUM"
e2e_click_until $((ox + 735)) $((oy + 34)) shows ff10171b || e2e_fail "the spectrum page did not open"

# The page's plot is (18, 48, 1144, 806): the tone's column and the -20 dB row.
toneX=$(calc "18 + 1144 * log(1031.25 / 20) / log(1500)")
expectedY=$(calc "48 + 806 * 20 / 90")
# The band-coloured trace is green around 1 kHz; the EQ curve, its nodes and the white peak-hold
# line are not. Its highest row near the tone's column is the trace's top.
traceTopAtLevel() {
    take
    local peakX peakY
    read -r peakX peakY < <("$probe" "$shot" topmost $((ox + ${toneX%.*} - 40)) $((ox + ${toneX%.*} + 40)) \
        $((oy + 48)) $((oy + 850)) 80 green) || { echo "no analyser trace yet"; return 1; }
    peakX=$(calc "$peakX - $ox")
    peakY=$((peakY - oy))
    echo "trace top at x $peakX, y $peakY; the tone at x $toneX, -20 dB at y $expectedY"
    e2e_within "$peakX" "$toneX" 4 && e2e_within "$peakY" "$expectedY" 2
}
spectrogramShows() { take && [ "$(pixel 220 55)" = "ff030506" ]; }
e2e_toggle_until $((ox + 1013)) $((oy + 23)) spectrogramShows traceTopAtLevel \
    || { cp "$shot" "${E2E_KEEP:-/tmp}/corvane-analyser-level.png" 2>/dev/null
         e2e_fail "the trace's top is not within 2 px of the -20 dB row ($expectedY)"; }
# Steady: it stays there over a few more frames.
for _ in 1 2 3; do
    sleep 0.3
    traceTopAtLevel || e2e_fail "the trace's top left the -20 dB row"
done
kill "$tone" 2>/dev/null || true
wait "$tone" 2>/dev/null || true
e2e_close_app "$closer"
echo "PASS: a steady -20 dBFS tone on a bin reads -20 dB on the spectrum page"
