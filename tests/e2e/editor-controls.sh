#!/usr/bin/env bash
# End to end: the editor's controls in the real application, driven through X at scale 1. A JACK
# client plays 1 kHz through it (preamp bypassed, bands flat): dragging the OUTPUT knob 45 pixels
# down (180 pixels cover its 48 dB) lowers the recorded level by 12 dB. A click on the MID 1 M/S
# key steps it, a choice in the MID 1 TYPE key's menu sets it; both reach the state saved at close.
# The screenshot shows the OUTPUT and PREAMP GAIN pointers at the angles their values give.
# Arguments: APP X11_CLOSE_TOOL STATE_TOOL SCREEN_PROBE JACK_PROBE
app=$1 closer=$2 statetool=$3 probe=$4 jackprobe=$5
source "$(dirname "$0")/e2e-lib.sh"
e2e_require xdotool import


level() { # prints the left channel's level of a short recording, in dB re the played sine
    "$jackprobe" 1000 0.25 2 >"$E2E_TMP/levels" || e2e_fail "the probe failed"
    awk '{ print $1 }' "$E2E_TMP/levels"
}

e2e_start_console_session "$closer" "$statetool"
settings=$E2E_SETTINGS
"$statetool" set "$settings" preampBypass 1
"$statetool" set "$settings" outputGain 0
# PREAMP GAIN (-12 to +24 dB) at +15: three quarters of its sweep, pointer at +0.4 pi.
"$statetool" set "$settings" preampGain 15

e2e_open_console "$app" "$closer" "$probe"
sleep 1
before=$(level)

# Canvas places: GLOBAL panel at (590, 726), OUTPUT knob on its design row at (144, 50) 78 x 76,
# face area (1, 14, 76, 44): face centre (773, 812), radius 22. PREAMP panel at (38, 726), its
# knob at (107, 50): face centre (184, 812).
outX=$((ox + 773)) outY=$((oy + 812))
xdotool mousemove "$outX" "$outY" mousedown 1
for _ in 1 2 3; do
    sleep 0.1
    xdotool mousemove_relative -- 0 15
done
sleep 0.1
xdotool mouseup 1
sleep 1
after=$(level)
drop=$(awk -v a="$after" -v b="$before" 'BEGIN { print a - b }')
echo "OUTPUT dragged 45 px down: level $before -> $after dB ($drop dB)"
e2e_within "$drop" -12 0.2 || e2e_fail "expected a 12 dB drop (+-0.2), measured $drop"

# Pointers: the middle of the pointer lies 0.545 of the cap top's radius (0.375 r, 8.25 for r 22)
# from the centre: 4.5 px. OUTPUT at -12 of -24..24 is a quarter: -0.4 pi; PREAMP GAIN +0.4 pi.
# dir(-0.4 pi) = (-0.951, -0.309): (-4.28, -1.39), the pixel whose centre lies on the pointer.
sleep 1
import -window root "$shot" 2>/dev/null || e2e_fail "no screenshot"
cp "$shot" "${E2E_KEEP:-/tmp}/corvane-editor-controls.png" 2>/dev/null || true
pointer=fff8f6ed
# The pointer colour within one pixel of the point (the 2.4 wide line is anti-aliased), or not.
check_pointer() { # name, x, y (canvas), expected: yes or no
    local dx dy got found=no
    for dy in -1 0 1; do
        for dx in -1 0 1; do
            got=$("$probe" "$shot" pixel $((ox + $2 + dx)) $((oy + $3 + dy)))
            e2e_colour_near "$got" "$pointer" 8 && found=yes
        done
    done
    [ "$found" = "$4" ] || e2e_fail "$1: pointer colour near ($2, $3): $found, expected $4"
}
check_pointer "OUTPUT pointer" 768 810 yes
check_pointer "OUTPUT opposite" 777 813 no
check_pointer "OUTPUT straight up" 773 807 no
check_pointer "PREAMP GAIN pointer" 188 810 yes
check_pointer "PREAMP GAIN opposite" 179 813 no

# MID 1 panel at (410, 282): M/S key widget at (22, 390) 130 x 32, its key at (41, 3) 88 x 26,
# centre (517, 688); TYPE key widget at (22, 354), key centre (517, 652).
e2e_click $((ox + 517)) $((oy + 688))
sleep 0.5
# A right click opens the TYPE menu ("N-EQ", "Brit", "A-Type"); the keyboard picks the third.
e2e_click $((ox + 517)) $((oy + 652)) 3
sleep 1
xdotool key Down
sleep 0.2
xdotool key Down
sleep 0.2
xdotool key Down
sleep 0.2
xdotool key Return
sleep 1
e2e_close_app "$closer"

mode=$("$statetool" get "$settings" mid1Mode)
type=$("$statetool" get "$settings" mid1Type)
gain=$("$statetool" get "$settings" outputGain)
echo "saved: mid1Mode $mode, mid1Type $type, outputGain $gain"
e2e_within "$mode" 1 0.001 || e2e_fail "the M/S key click did not step Stereo to Mid (saved $mode)"
e2e_within "$type" 2 0.001 || e2e_fail "the TYPE menu choice did not set A-Type (saved $type)"
e2e_within "$gain" -12 0.05 || e2e_fail "the saved output gain is $gain, expected -12"
echo "PASS: OUTPUT drag, pointers, M/S click and TYPE menu choice"
