#!/usr/bin/env bash
# End to end: the console editor in the real application. A state holding 1180 x 880 shows the
# faceplate frame at scale 1 (probed in a screenshot); after a resize through X the window takes
# the editor's size, the new size reaches the saved state and the next start opens at it; a
# stored size far outside the limits opens clamped.
# Arguments: APP X11_CLOSE_TOOL STATE_TOOL SCREEN_PROBE
app=$1 closer=$2 statetool=$3 probe=$4
source "$(dirname "$0")/e2e-lib.sh"
e2e_require xdotool import

e2e_start_console_session "$closer" "$statetool"
settings=$E2E_SETTINGS

window_size() {
    xdotool search --name '^Corvane$' getwindowgeometry 2>/dev/null | awk '/Geometry/ { print $2; exit }'
}

e2e_open_console "$app" "$closer" "$probe"
expect_pixel() { # canvas x, y, aarrggbb
    local got
    got=$("$probe" "$shot" pixel $((ox + $1)) $((oy + $2)))
    [ "$got" = "$3" ] || e2e_fail "pixel ($1, $2) of the canvas is $got, expected $3"
}
expect_pixel 1 1 ff10171b     # window fill outside the rounded face
expect_pixel 15 400 ff0c1114  # left rail
expect_pixel 600 55 ff121b20  # title band
expect_pixel 40 269 "$("$probe" "$shot" pixel $((ox + 60)) $((oy + 269)))" # marker bar is uniform
cp "$shot" "${E2E_KEEP:-/tmp}/corvane-editor-frame.png" 2>/dev/null || true

# Resize through X as a window manager does: the window takes the editor's size, so the whole
# faceplate shows; then close: the saved state holds the new size.
before=$(window_size)
xdotool search --name '^Corvane$' windowsize 1400 1100 >/dev/null 2>&1 || true
for _ in $(seq 300); do [ "$(window_size)" != "$before" ] && break; sleep 0.1; done
[ "$(window_size)" != "$before" ] || e2e_fail "the window did not take the new size"
# The window takes the editor's size after it has handled the resize: wait until its size holds.
resized=
for _ in $(seq 30); do
    now=$(window_size)
    sleep 0.5
    [ "$(window_size)" = "$now" ] && resized=$now && break
done
[ -n "$resized" ] || e2e_fail "the window's size did not settle"
# Within what the window adds around the editor (as at 1180 x 880), its size is at the canvas's
# 1180 : 880, rounded; the window manager's 1400 x 1100 is not.
inner_w=$((${resized%x*} - ${before%x*} + 1180)) inner_h=$((${resized#*x} - ${before#*x} + 880))
ratio_h=$(((inner_w * 880 + 590) / 1180))
[ "$inner_h" -ge $((ratio_h - 1)) ] && [ "$inner_h" -le $((ratio_h + 1)) ] ||
    e2e_fail "the window ($resized) holds ${inner_w}x$inner_h, not an editor at 1180 : 880"
# It fits the 1600 x 1000 screen, and lies wholly on it.
read -r x y < <(xdotool search --name '^Corvane$' getwindowgeometry | awk -F '[ ,]+' '/Position/ { print $3, $4; exit }')
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + ${resized%x*})) -le 1600 ] && [ $((y + ${resized#*x})) -le 1000 ] ||
    e2e_fail "the window ($resized at $x, $y) is not wholly on the 1600 x 1000 screen"
e2e_close_app "$closer"
width=$("$statetool" getpref "$settings" consoleEditorWidth)
[ "$width" != 1180 ] || e2e_fail "the resized width did not reach the saved state"

e2e_start_app "$app"
e2e_wait_ports
"$closer" --wait Corvane 60 || e2e_fail "no window titled Corvane"
# The window is mapped before it takes its size: wait for the size (a slow machine needs time).
for _ in $(seq 300); do [ "$(window_size)" = "$resized" ] && break; sleep 0.1; done
[ "$(window_size)" = "$resized" ] || e2e_fail "reopened at $(window_size), expected $resized"
e2e_close_app "$closer"

# A stored size far outside the limits opens clamped into them: 1770 x 616, which the window then
# brings to the fixed 1180 : 880 ratio within the limits.
"$statetool" setpref "$settings" consoleEditorWidth 100000
"$statetool" setpref "$settings" consoleEditorHeight 0
e2e_start_app "$app"
e2e_wait_ports
"$closer" --wait Corvane 60 || e2e_fail "no window titled Corvane"
sleep 1
e2e_close_app "$closer"
w=$("$statetool" getpref "$settings" consoleEditorWidth)
[ "$w" -ge 826 ] && [ "$w" -le 1770 ] || e2e_fail "width not clamped: $w"
h=$("$statetool" getpref "$settings" consoleEditorHeight)
[ "$h" -ge 616 ] && [ "$h" -le 1320 ] || e2e_fail "height not clamped: $h"
echo "PASS: frame at scale 1, resize kept across restarts, out-of-range size clamped"
