#!/usr/bin/env bash
# End to end: the standalone window on screens of several sizes, one start after another with the
# same settings file (so the saved state and the window's saved position carry over).
# - A window that fits its screen lies wholly on it, also from a saved position beyond the edge.
# - Where even the smallest window does not fit (1024 x 600, 800 x 600), it sits at the screen's
#   top-left corner with its title bar (and Options button) on screen and the editor at its
#   smallest size, 826 x 616; what does not fit is cut at the bottom and right.
# - The size saved at close is the size the user chose, not the one a small screen forced: after a
#   start on a small screen, the next start on a large one shows the chosen size again.
# Without a window manager (Xvfb) the window has no native frame: the title bar is the framework's
# own, drawn inside the X window above the editor, with the Options button at its left.
# Arguments: APP X11_CLOSE_TOOL STATE_TOOL
app=$1 closer=$2 statetool=$3
source "$(dirname "$0")/e2e-lib.sh"
e2e_require xwininfo
e2e_start_jack
e2e_prepare_home

# Sets a value of the wrapper's own settings (not the plug-in state) in the settings file.
set_setting() {
    sed -i "/<VALUE name=\"$1\"/d; s|</PROPERTIES>|  <VALUE name=\"$1\" val=\"$2\"/>\n</PROPERTIES>|" "$E2E_SETTINGS"
}
saved_size() {
    echo "$("$statetool" getpref "$E2E_SETTINGS" consoleEditorWidth)x$("$statetool" getpref "$E2E_SETTINGS" consoleEditorHeight)"
}
choose_size() {
    "$statetool" setpref "$E2E_SETTINGS" consoleEditorWidth "$1"
    "$statetool" setpref "$E2E_SETTINGS" consoleEditorHeight "$2"
}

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

# Starts the application on a fresh screen of $1 (WIDTHxHEIGHT), waits for its window to settle,
# closes it and sets w h x y (the window with its title bar and borders) and sw sh (the screen).
xvfb_pid=
run_on() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid"
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    E2E_SCREEN=$1
    e2e_start_xvfb
    xvfb_pid=${E2E_PIDS[-1]}
    "$closer" --intern
    [[ $1 =~ ^([0-9]+)x([0-9]+)$ ]] && sw=${BASH_REMATCH[1]} sh=${BASH_REMATCH[2]}
    e2e_start_app "$app"
    e2e_wait_ports
    "$closer" --wait Corvane 60 || e2e_fail "no window titled Corvane"
    e2e_retry 30 settled || e2e_fail "the window's size did not settle: '$(window_geometry)'"
    [[ $geometry =~ ^([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+)$ ]] || e2e_fail "no geometry for the window: '$geometry'"
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    echo "on $1: window $w x $h at ($x, $y)"
    e2e_close_app "$closer"
}
on_screen() { ((x >= 0 && y >= 0 && x + w <= sw && y + h <= sh)); }

# A first start on 1024 x 600 with a large size chosen; checked once the window's border and title
# bar are known (below).
choose_size 1400 1044
run_on 1024x600
small=("$w" "$h" "$x" "$y")
[ "$(saved_size)" = 1400x1044 ] || e2e_fail "a start on a small screen saved $(saved_size), not the chosen 1400x1044"

# The next start on a large screen shows the chosen size: what the window adds around the editor
# (border, title bar) is then the window's size less 1400 x 1044, a few pixels a side and a title bar.
run_on 1600x1200
extra_w=$((w - 1400)) extra_h=$((h - 1044))
echo "the window adds $extra_w x $extra_h around the editor"
((extra_w >= 0 && extra_w <= 16 && extra_h > extra_w && extra_h <= 80)) ||
    e2e_fail "the window $w x $h does not show the chosen editor size 1400 x 1044 after a start on a small screen"
on_screen || e2e_fail "the window $geometry is not wholly on the $sw x $sh screen"

min_w=$((826 + extra_w)) min_h=$((616 + extra_h))
((small[0] == min_w && small[1] == min_h)) ||
    e2e_fail "on 1024 x 600 the window is ${small[0]} x ${small[1]}, not the smallest editor's $min_w x $min_h"
((small[2] == 0 && small[3] == 0)) ||
    e2e_fail "on 1024 x 600 the window is at (${small[2]}, ${small[3]}), not at the top-left corner with its title bar on screen"

run_on 800x600
((w == min_w && h == min_h && x == 0 && y == 0)) ||
    e2e_fail "on 800 x 600 the window is $geometry, not the smallest window $min_w x $min_h at the top-left corner"

# The largest size on a screen too small for it: shrunk at the canvas ratio, wholly on screen, and
# the chosen size kept.
choose_size 1770 1320
run_on 1280x1024
on_screen || e2e_fail "the window $geometry is not wholly on the $sw x $sh screen"
((w == sw || h == sh)) || e2e_fail "the window $geometry does not fill the screen's width or height"
e2e_within $(((w - extra_w) * 880)) $(((h - extra_h) * 1180)) 1180 || e2e_fail "the editor in $geometry is off the canvas ratio"
[ "$(saved_size)" = 1770x1320 ] || e2e_fail "saved $(saved_size), not the chosen 1770x1320"

# A saved position beyond the screen's bottom-right edge: the window lies on the screen, against
# that corner, at the chosen size.
choose_size 1062 792
set_setting windowX 100000
set_setting windowY 100000
run_on 1600x1000
((w == 1062 + extra_w && h == 792 + extra_h)) || e2e_fail "the window $geometry does not hold the editor at 1062 x 792"
((x + w == sw && y + h == sh)) || e2e_fail "the window $geometry is not against the bottom-right corner of the $sw x $sh screen"

echo "PASS: the window fits every screen, its title bar always on it, and the chosen size is kept"
