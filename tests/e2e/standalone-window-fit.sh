#!/usr/bin/env bash
# End to end: a state saved on a large display (the largest editor size, 1770 x 1320) opens on a
# 1280 x 1024 screen with the whole window on screen, title bar and Options button included, and
# the size saved at close is the size shown.
# Arguments: APP X11_CLOSE_TOOL STATE_TOOL
app=$1 closer=$2 statetool=$3
source "$(dirname "$0")/e2e-lib.sh"
e2e_require xwininfo

E2E_SCREEN=1280x1024
e2e_start_session "$closer"
"$statetool" setpref "$E2E_SETTINGS" consoleEditorWidth 1770
"$statetool" setpref "$E2E_SETTINGS" consoleEditorHeight 1320

e2e_start_app "$app"
e2e_wait_ports
"$closer" --wait Corvane 60 || e2e_fail "no window titled Corvane"
# The window's place and size on the root window: "WIDTHxHEIGHT+X+Y". The window shows before the
# editor has sized it (first at 128 x 128): read until it holds the editor's smallest size or more
# and stays the same for a second.
window_geometry() { xwininfo -root -tree | awk '/"Corvane": \("Corvane"/ { print $(NF-1); exit }'; }
settled() {
    local first
    first=$(window_geometry)
    [[ $first =~ ^([0-9]+)x([0-9]+) ]] && ((BASH_REMATCH[1] >= 826 && BASH_REMATCH[2] >= 616)) || return 1
    sleep 1
    geometry=$(window_geometry)
    [ "$geometry" = "$first" ]
}
e2e_retry 30 settled || e2e_fail "the window's size did not settle: '$(window_geometry)'"
[[ $geometry =~ ^([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+)$ ]] || e2e_fail "no geometry for the window: '$geometry'"
w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
echo "window: $w x $h at ($x, $y)"
((x >= 0 && y >= 0 && x + w <= 1280 && y + h <= 1024)) || e2e_fail "the window $geometry is not wholly on the 1280 x 1024 screen"
e2e_close_app "$closer"

width=$("$statetool" getpref "$E2E_SETTINGS" consoleEditorWidth)
height=$("$statetool" getpref "$E2E_SETTINGS" consoleEditorHeight)
echo "saved editor size: $width x $height"
# The editor fills the window but for its border (a few pixels a side) and the title bar.
((width <= w && w - width <= 16)) || e2e_fail "saved width $width, window $w wide"
((height < h && h - height <= 80)) || e2e_fail "saved height $height, window $h high"
# At the canvas ratio 1180 : 880, within rounding.
e2e_within $((width * 880)) $((height * 1180)) 1180 || e2e_fail "saved size $width x $height is off the canvas ratio"
echo "PASS: the window fits the screen and the saved size is the size shown"
