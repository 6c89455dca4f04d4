#!/usr/bin/env bash
# End to end: the EQ curve and the spectrum page in the real application, driven by the mouse
# through X. A JACK client plays 1 kHz with the preamp bypassed, the bands flat and mid band 1 at
# 1 kHz. Dragging the M1 node up to a chosen row raises the recorded level by the gain that row
# maps to; SPECTRUM opens the page, whose spectrogram is brightest at the 1 kHz column of its axis;
# the view button shows the spectrum with its peak there, and each further press switches the view
# at once; CLOSE returns to the console.
# Arguments: APP X11_CLOSE_TOOL STATE_TOOL SCREEN_PROBE JACK_PROBE
app=$1 closer=$2 statetool=$3 probe=$4 jackprobe=$5
source "$(dirname "$0")/e2e-lib.sh"
e2e_require xdotool import

e2e_start_console_session "$closer" "$statetool"
settings=$E2E_SETTINGS
"$statetool" set "$settings" preampBypass 1
"$statetool" set "$settings" mid1Freq 1000

e2e_open_console "$app" "$closer" "$probe"
click_until() {
    local x=$1 y=$2
    shift 2
    e2e_click_until $((ox + x)) $((oy + y)) "$@"
}

sleep 1
"$jackprobe" 1000 0.25 3 >"$E2E_TMP/levels" || e2e_fail "the probe failed"
read -r flatL flatR <"$E2E_TMP/levels"
echo "flat: $flatL $flatR dB"

# The main display stands at (38, 88) on the canvas, its plot inset by 6 (1092 x 142): 1 kHz at
# x = 6 + 1092 (log10 1000 - 1.30103) / 3.1760912, 0 dB at y 77. Drag M1 straight up to canvas
# row 130, which maps to (148 - 42) / 142 x 48 - 24 dB.
nodeX=$(awk 'BEGIN { printf "%d", 38 + 6 + 1092 * (3 - 1.30103) / 3.1760912 }')
targetRow=130
expectedRise=$(calc "(148 - ($targetRow - 88)) / 142 * 48 - 24")
xdotool mousemove $((ox + nodeX)) $((oy + 88 + 77))
sleep 0.2
xdotool mousedown 1
for y in $(seq $((88 + 77)) -5 $targetRow) $targetRow; do
    xdotool mousemove $((ox + nodeX)) $((oy + y))
    sleep 0.02
done
xdotool mouseup 1
sleep 0.5
"$jackprobe" 1000 0.25 3 >"$E2E_TMP/levels" || e2e_fail "the probe failed"
read -r boostL boostR <"$E2E_TMP/levels"
riseL=$(calc "$boostL - $flatL")
riseR=$(calc "$boostR - $flatR")
echo "after the drag to row $targetRow: rise $riseL $riseR dB, expected $expectedRise"
e2e_within "$riseL" "$expectedRise" 0.3 && e2e_within "$riseR" "$expectedRise" 0.3 \
    || e2e_fail "expected a rise of $expectedRise dB (+-0.3), measured $riseL $riseR"

# The page's plot is (18, 48, 1144, 806); 1 kHz lies at 18 + 1144 log10 (1000 / 20) / log10 1500.
pageX=$(calc "18 + 1144 * log(1000 / 20) / log(1500)")
# The tone outlasts the checks (each may wait up to 10 s); it is stopped after the last.
"$jackprobe" 1000 0.1 60 >/dev/null 2>&1 &
tone=$!
E2E_PIDS+=($tone)
# Each check below takes fresh screenshots until it holds or its time has passed.
shows() { take && [ "$(pixel 600 20)" = "$1" ]; }
e2e_retry 10 shows ff121b20 || e2e_fail "the console's title band is not showing before SPECTRUM"
click_until 735 34 shows ff10171b || e2e_fail "the spectrum page did not open (pixel $(pixel 600 20))"
# The newest lines (rows 49 to 51; row 48 carries the overlay's +24 dB dashes).
spectrogramAt1k() {
    take
    local row x
    for row in 49 50 51; do
        x=$("$probe" "$shot" brightest $((ox + 19)) $((ox + 1160)) $((oy + row)))
        x=$(calc "$x - $ox")
        echo "spectrogram row $row: brightest at x $x, 1 kHz at $pageX"
        e2e_within "$x" "$pageX" 3 || return 1
    done
}
e2e_retry 10 spectrogramAt1k || e2e_fail "the spectrogram's newest rows are not brightest at 1 kHz ($pageX)"
cp "$shot" "${E2E_KEEP:-/tmp}/corvane-spectrogram.png" 2>/dev/null || true

# Spectrum view: the analyser's band-coloured curve is green around 1 kHz (the EQ curve, its
# nodes and pills are not); its highest point is at the 1 kHz column.
spectrumPeakAt1k() {
    take
    local peakX peakY
    read -r peakX peakY < <("$probe" "$shot" topmost $((ox + 60)) $((ox + 1060)) $((oy + 48)) $((oy + 850)) 80 green) \
        || { echo "spectrum: no analyser curve yet"; return 1; }
    peakX=$(calc "$peakX - $ox")
    echo "spectrum: peak at x $peakX, y $((peakY - oy))"
    e2e_within "$peakX" "$pageX" 4
}
# The view button toggles: it is pressed again only while the spectrogram still shows (its newest
# rows at the top of the plot are near black; the spectrum view leaves them in the plot colour).
spectrogramShows() { take && [ "$(pixel 220 55)" = "ff030506" ]; }
e2e_toggle_until $((ox + 1013)) $((oy + 23)) spectrogramShows spectrumPeakAt1k \
    || { cp "$shot" "${E2E_KEEP:-/tmp}/corvane-spectrum.png" 2>/dev/null
         e2e_fail "no analyser curve peaking at 1 kHz ($pageX) in the spectrum view (pixel $(pixel 220 55))"; }
cp "$shot" "${E2E_KEEP:-/tmp}/corvane-spectrum.png" 2>/dev/null || true


# Every press answers, with no second try: while the page animates, a click must not wait in the
# windowing system's queue. The spectrogram's subtitle alone reaches canvas x 315 to 340 (the
# spectrum view's is shorter).
longSubtitle() { "$probe" "$shot" topmost $((ox + 315)) $((ox + 340)) $((oy + 14)) $((oy + 29)) 80 >/dev/null 2>&1; }
gramSubtitle() { take && longSubtitle; }
spectrumSubtitle() { take && ! longSubtitle; }
e2e_retry 10 spectrumSubtitle || e2e_fail "the spectrum view's subtitle is not showing"
for press in 1 2 3 4 5 6 7 8; do
    view=spectrumSubtitle
    [ $((press % 2)) = 1 ] && view=gramSubtitle
    e2e_click $((ox + 1013)) $((oy + 23))
    e2e_retry 4 "$view" || e2e_fail "press $press of the view button went unanswered for 4 s"
done
echo "eight presses of the view button each switched the view"
# CLOSE returns to the console.
click_until 1126 23 shows ff121b20 || e2e_fail "CLOSE did not return to the console (pixel $(pixel 600 20))"
kill "$tone" 2>/dev/null || true
wait "$tone" 2>/dev/null || true
e2e_close_app "$closer"
echo "PASS: node drag raises the level, spectrogram and spectrum peak at 1 kHz, every view press answers, CLOSE returns"
