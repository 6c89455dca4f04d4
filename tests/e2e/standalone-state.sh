#!/usr/bin/env bash
# End to end: the real standalone opens the JACK device, saves its state when its window is
# closed, and restores a changed parameter on the next start.
# Arguments: APP X11_CLOSE_TOOL STATE_TOOL
app=$1 closer=$2 statetool=$3
source "$(dirname "$0")/e2e-lib.sh"

e2e_start_session "$closer"
settings=$E2E_SETTINGS

e2e_start_app "$app"
e2e_wait_ports
e2e_close_app "$closer"
grep -q 'name="filterState"' "$settings" || e2e_fail "no filterState saved on close"
[ "$("$statetool" get "$settings" outputGain)" = "0" ] || e2e_fail "unexpected saved outputGain"

"$statetool" set "$settings" outputGain -7.5
e2e_start_app "$app"
e2e_wait_ports
e2e_close_app "$closer"
value=$("$statetool" get "$settings" outputGain)
[ "$value" = "-7.5" ] || e2e_fail "outputGain after restart is $value, expected -7.5"
echo "PASS: ports appeared, state saved on close and restored on restart"
