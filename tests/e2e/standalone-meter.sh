#!/usr/bin/env bash
# End to end: the level panel in the real application. With the preamp bypassed, every band flat,
# the output gain at 0 dB and the analyser off, a JACK client plays a 1 kHz sine at peak 0.17803
# (-18 dBFS RMS): once the needle has settled, the screenshot shows the cream VU needle on the
# 0 VU angle. A second run at full scale lights the CLIP lamp, and a click on the lamp puts it out.
# Only the level panel's area of the canvas is probed.
# Arguments: APP X11_CLOSE_TOOL STATE_TOOL SCREEN_PROBE JACK_PROBE
app=$1 closer=$2 statetool=$3 probe=$4 jackprobe=$5
source "$(dirname "$0")/e2e-lib.sh"
e2e_require xdotool import awk

e2e_start_console_session "$closer" "$statetool"
settings=$E2E_SETTINGS

"$statetool" set "$settings" preampBypass 1
"$statetool" set "$settings" outputGain 0
"$statetool" setpref "$settings" meterFace cream
# The analyser's settings text with its first field ("enabled") at 0.
"$statetool" setpref "$settings" spectrum \
    "0,3,multi,1,3,24,0.8,1,ff8fe0c0,ffff3b4a,ffff9a1f,ffffe23a,ff5be85a,ff35e0d0,ff3f8ff0,ffc05cff,0,0"

e2e_open_console "$app" "$closer" "$probe"

# Red channel of the screen pixel at canvas (x, y).
red_at() {
    local argb
    argb=$("$probe" "$shot" pixel $((ox + $1)) $((oy + $2)))
    echo $((16#${argb:2:2}))
}

# VU geometry of the face rectangle (12, 44, 150, 80) of the panel at canvas (852, 726): face
# fx = x + 3.5, fy = y + 3.5, fw = w - 7, fh = h - 7; pivot (fx + fw / 2, fy + 1.85 fh); half sweep
# A = min(0.43 fw / (1.55 fh), 0.62); 0 VU at the fraction 0.7079, at the angle A (2 x 0.7079 - 1)
# from straight up, clockwise. For each distance d from the pivot (inside the face and clear of the
# scale's ticks, which start at 1.55 fh - 0.11 fh = 105.1) this prints the canvas row, the needle's
# x on that row and the x of the same row on the needle at -1 VU, 8 px to its left.
needle_rows() {
    awk 'BEGIN {
        fx = 852 + 12 + 3.5; fy = 726 + 44 + 3.5; fw = 150 - 7; fh = 80 - 7;
        px = fx + fw / 2; py = fy + 1.85 * fh; R = 1.55 * fh;
        A = 0.43 * fw / R; if (A > 0.62) A = 0.62;
        a0 = A * (2 * 0.7079 - 1);
        a1 = A * (2 * 0.7079 * exp (log (10) * -1 / 20) - 1);
        for (d = 70; d <= 100; d += 10) {
            y = py - d * cos (a0);
            row = int (y);
            t0 = sin (a0) / cos (a0); t1 = sin (a1) / cos (a1);
            printf "%d %.2f %.2f\n", row, px + (py - row - 0.5) * t0, px + (py - row - 0.5) * t1;
        }
    }'
}

# Plays the sine of peak $1 for $2 seconds in the background (PID in player).
play() {
    "$jackprobe" 1000 "$1" "$2" >"$E2E_TMP/levels" 2>"$E2E_TMP/player.log" &
    player=$!
}

# 1. -18 dBFS RMS: the needle rests on 0 VU. On each probed row the darkest pixel within 4 px of the
# computed line lies on it (within 1.5 px, about 0.2 dB) and is the needle's near-black, while the
# row at the -1 VU line is the cream face.
play 0.17803 6
sleep 3.5
import -window root "$shot" 2>/dev/null || e2e_fail "no screenshot"
wait "$player" || e2e_fail "the JACK client failed: $(cat "$E2E_TMP/player.log")"
cp "$shot" "${E2E_KEEP:-/tmp}/corvane-meter-0vu.png" 2>/dev/null || true
while read -r row x0 x1; do
    centre=$(printf '%.0f' "$x0")
    best=256 bestx=0
    for x in $(seq $((centre - 4)) $((centre + 4))); do
        r=$(red_at "$x" "$row")
        if [ "$r" -lt "$best" ]; then best=$r bestx=$x; fi
    done
    awk -v b="$bestx" -v c="$x0" 'BEGIN { d = b + 0.5 - c; if (d < 0) d = -d; exit !(d <= 1.5) }' ||
        e2e_fail "row $row: darkest pixel at x $bestx, the 0 VU line at $x0"
    [ "$best" -lt 96 ] || e2e_fail "row $row: no needle on the 0 VU line (darkest red $best)"
    off=$(red_at "$(printf '%.0f' "$x1")" "$row")
    [ "$off" -gt 160 ] || e2e_fail "row $row: the -1 VU line at x $x1 is not the cream face (red $off)"
done < <(needle_rows)

# 2. Full scale: the CLIP lamp (centre at canvas (1122, 778)) lights and stays lit after the signal
# stops; lit, the lamp's radial gradient runs from ffff8b85 to ffd43128, dark from ff861f19 to
# ff6a1814.
lamp_red() {
    import -window root "$shot" 2>/dev/null || e2e_fail "no screenshot"
    red_at 1122 778
}
[ "$(lamp_red)" -lt 160 ] || e2e_fail "the CLIP lamp is lit before any full-scale sample"
play 1.0 2
wait "$player" || e2e_fail "the JACK client failed: $(cat "$E2E_TMP/player.log")"
# Each check takes fresh screenshots until it holds or its time has passed.
lamp_lit() { lit=$(lamp_red) && [ "$lit" -gt 200 ]; }
lamp_out() { out=$(lamp_red) && [ "$out" -lt 160 ]; }
e2e_retry 10 lamp_lit || e2e_fail "the CLIP lamp did not light at full scale (red $lit)"

# 3. A click on the lamp puts it out.
e2e_click_until $((ox + 1122)) $((oy + 778)) lamp_out \
    || e2e_fail "the CLIP lamp stayed lit after the click (red $out)"
cp "$shot" "${E2E_KEEP:-/tmp}/corvane-meter-clip-cleared.png" 2>/dev/null || true

e2e_close_app "$closer"
echo "PASS: needle on 0 VU at -18 dBFS RMS, CLIP lit at full scale and cleared by a click"
