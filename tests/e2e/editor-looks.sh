#!/usr/bin/env bash
# End to end: looks in the real application at scale 1, analyser off. "faceplate" mode with the
# N-Type preamp shows the Navy palette (title band and rails); a stored looks text that gives
# LOW BAND the Neon plate shows that plate, and "flatKnobs" changes the knob faces but not the
# plate; a click on the LOW CUT bypass key greys its knobs once the fade is over.
# Arguments: APP X11_CLOSE_TOOL STATE_TOOL SCREEN_PROBE
app=$1 closer=$2 statetool=$3 probe=$4
source "$(dirname "$0")/e2e-lib.sh"
e2e_require xdotool import

# Starts the app, waits for the frame in the given palette (fill, rail, title band), takes the
# screenshot into $1 and sets ox, oy.
shoot() {
    local shot=$1 fill=$2 rail=$3 title=$4
    e2e_start_app "$app"
    e2e_wait_ports
    "$closer" --wait Corvane 60 || e2e_fail "no window titled Corvane"
    for _ in $(seq 100); do
        if import -window root "$shot" 2>/dev/null && read -r ox oy < <("$probe" "$shot" origin "$fill" "$rail" "$title"); then
            sleep 1 # the knobs' faces settle
            import -window root "$shot" 2>/dev/null || e2e_fail "no screenshot"
            return 0
        fi
        sleep 0.2
    done
    e2e_fail "no frame in $fill / $rail / $title"
}
px() { "$probe" "$1" pixel $((ox + $2)) $((oy + $3)); }

e2e_start_console_session "$closer" "$statetool"
settings=$E2E_SETTINGS
"$statetool" setpref "$settings" spectrum "0,3,multi,1,3,24,0.8,1,ff8fe0c0,ffff3b4a,ffff9a1f,ffffe23a,ff5be85a,ff35e0d0,ff3f8ff0,ffc05cff,0,0"

# Navy: fill ff09122a, rail ff070e21, title band ff0b1633.
"$statetool" setpref "$settings" lookTrigger faceplate
"$statetool" set "$settings" preampType 2
shot="$E2E_TMP/navy.png"
shoot "$shot" ff09122a ff070e21 ff0b1633
[ "$(px "$shot" 600 40)" = ff0b1633 ] || e2e_fail "title band is $(px "$shot" 600 40), expected Navy's ff0b1633"
[ "$(px "$shot" 1163 300)" = ff070e21 ] || e2e_fail "right rail is $(px "$shot" 1163 300), expected Navy's ff070e21"
cp "$shot" "${E2E_KEEP:-/tmp}/corvane-looks-navy.png" 2>/dev/null || true
e2e_close_app "$closer"

# LOW BAND (panel at 224, 282, 174 x 430) restyled: Neon plate, top ff0b1220, bottom ff060b16.
# A point clear of items and texts: panel (87, 330), 0.77 of the way down the gradient.
"$statetool" setpref "$settings" lookTrigger control
"$statetool" set "$settings" preampType 1
"$statetool" setpref "$settings" lookTable "$(printf 'Mirrak looks version 1\nparameter,choice,colour,faceplate,style,plate\n"lowType","Bax-EQ","#12AB34","","Mtl","Neon"\n')"
# LOW BAND FREQ knob at panel (12, 152), face centre (12 + 75, 152 + 47): canvas (311, 481).
faces=()
for flat in off on; do
    "$statetool" setpref "$settings" flatKnobs "$flat"
    shot="$E2E_TMP/neon-$flat.png"
    shoot "$shot" ff10171b ff0c1114 ff121b20
    plate=$(px "$shot" $((224 + 87)) $((282 + 330)))
    e2e_colour_near "$plate" ff070e19 6 || e2e_fail "LOW BAND plate pixel is $plate, expected about ff070e19 (Neon)"
    faces+=("$(px "$shot" 311 481) $(px "$shot" 300 470) $(px "$shot" 322 492)")
    cp "$shot" "${E2E_KEEP:-/tmp}/corvane-looks-neon-$flat.png" 2>/dev/null || true
    e2e_close_app "$closer"
done
[ "${faces[0]}" != "${faces[1]}" ] || e2e_fail "flatKnobs on did not change the knob face (${faces[0]})"

# LOW CUT (panel at 38, 282): bypass key at panel (138, 10) 24 x 20, centre canvas (188, 302). Its
# FREQ knob face centre at canvas (38 + 87, 282 + 99); inactive it is drawn in ff697170 at 55 %.
"$statetool" setpref "$settings" lookTable ""
"$statetool" setpref "$settings" flatKnobs off
shot="$E2E_TMP/bypass.png"
shoot "$shot" ff10171b ff0c1114 ff121b20
before=$(px "$shot" 125 381)
# The key toggles, so it is clicked again only while the knob still shows unchanged (the first
# click into a freshly started window is sometimes lost); then it is given a moment to settle.
knobChanged() { import -window root "$shot" 2>/dev/null && [ "$(px "$shot" 125 381)" != "$before" ]; }
knobUnchanged() { ! knobChanged; }
e2e_toggle_until $((ox + 188)) $((oy + 302)) knobUnchanged knobChanged && sleep 0.5
import -window root "$shot" 2>/dev/null || e2e_fail "no screenshot"
after=$(px "$shot" 125 381)
cp "$shot" "${E2E_KEEP:-/tmp}/corvane-looks-bypass.png" 2>/dev/null || true
e2e_close_app "$closer"
echo "LOW CUT knob centre: $before before the click, $after after"
[ "$before" != "$after" ] || e2e_fail "the LOW CUT knob did not change when bypassed"
r=$((16#${after:2:2})) g=$((16#${after:4:2})) b=$((16#${after:6:2}))
max=$r; min=$r
for c in $g $b; do [ "$c" -gt "$max" ] && max=$c; [ "$c" -lt "$min" ] && min=$c; done
[ $((max - min)) -le 16 ] || e2e_fail "the bypassed knob is not grey: $after"
bypass=$("$statetool" get "$settings" lcBypass)
[ "$bypass" = 1 ] || [ "$bypass" = 1.0 ] || e2e_fail "the click did not bypass LOW CUT (saved $bypass)"
echo "PASS: Navy palette, Neon plate with flat faces, LOW CUT bypass greys its knob"
