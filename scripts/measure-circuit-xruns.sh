#!/usr/bin/env bash
# Counts the JACK cycles the running application misses with the circuit grade at maximum drive.
#
#   scripts/measure-circuit-xruns.sh [LABEL=]APP ...
#
# Starts each application the way the run command does (Xvfb, a JACK dummy server at 48 kHz with
# 512-sample periods) from a saved state with the preamp at maximum drive (pad +10 dB, gain
# +24 dB), 1x oversampling chosen and one preamp type, plays pink noise at -14 dBFS RMS into its
# inputs through the JACK test client and counts the cycles the server reports missed (its xrun
# notifications) over MEASURE_SECONDS after one second of playing. Per type the circuit grade
# ("CIRCUIT HQ") runs on, and off as the control (the static model at the same drive). The
# applications take turns for each type and grade, so that all of them meet the same moments of
# the session; compare them there, not across runs. Prints one table of missed cycles.
#
# Environment: BUILD (folder with the test tools, default build), MEASURE_SECONDS (default 10),
# ROUNDS (repetitions of the whole sequence, default 1), TYPES (default "1 2 3 4": Brit, N-Type,
# FSF, A-Type), MEASURE_CPUS (a CPU list, e.g. 4,5: the X server, JACK, the test client and every
# thread of the application are pinned to it), E2E_JACK_REALTIME=1 (the JACK server and its
# clients' process threads run with real-time scheduling; by default without, as in the
# end-to-end tests).
# A measuring tool, not a test: the test command does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
MEASURE_SECONDS=${MEASURE_SECONDS:-10}
ROUNDS=${ROUNDS:-1}
TYPES=${TYPES:-"1 2 3 4"}
MEASURE_CPUS=${MEASURE_CPUS:-}

tools=$BUILD/tests/e2e
closer=$tools/x11_close statetool=$tools/state_tool jackprobe=$tools/jack_probe
for tool in "$closer" "$statetool" "$jackprobe"; do
    [ -x "$tool" ] || { echo "missing $tool: build the project first (scripts/build.sh $BUILD)" >&2; exit 1; }
done
apps=("$@")
[ ${#apps[@]} -gt 0 ] || apps=("$BUILD/Corvane_artefacts/Release/Standalone/Corvane")

source tests/e2e/e2e-lib.sh

pin() {
    [ -z "$MEASURE_CPUS" ] || taskset -apc "$MEASURE_CPUS" "$1" >/dev/null
}
# Runs a command pinned to MEASURE_CPUS, if given.
pinned() {
    if [ -n "$MEASURE_CPUS" ]; then taskset -c "$MEASURE_CPUS" "$@"; else "$@"; fi
}

type_names=(Off Brit N-Type FSF A-Type)

e2e_start_xvfb
pin "${E2E_PIDS[-1]}"
"$closer" --intern
e2e_start_jack
pin "${E2E_PIDS[-1]}"

# One run: application $1 with type $2 and the circuit grade $3 (1 on, 0 off); prints the missed
# cycles.
measure_run() {
    local app=$1 type=$2 hq=$3 out
    rm -rf "$E2E_TMP/home"
    e2e_prepare_home
    local setting
    for setting in "preampType $type" "preampPad 2" "preampGain 24" "preampCircuit 1" "preampHQ $hq" \
        "oversampleMode 0"; do
        # shellcheck disable=SC2086
        "$statetool" set "$E2E_SETTINGS" $setting
    done
    e2e_start_app "$app"
    e2e_wait_ports
    # Pinned once its threads exist; the circuit grade's worker starts with the audio device.
    sleep 2
    pin "$E2E_APP_PID"
    # 0.19953 RMS is -14 dBFS.
    out=$(pinned "$jackprobe" pink 0.19953 $((MEASURE_SECONDS + 1)) xruns 2>"$E2E_TMP/probe.log") \
        || e2e_fail "the probe failed: $(cat "$E2E_TMP/probe.log")"
    e2e_close_app "$closer"
    awk '$1 == "xruns" { print $2 }' <<<"$out"
}

rows=()
for round in $(seq "$ROUNDS"); do
    for hq in 1 0; do
        for type in $TYPES; do
            for entry in "${apps[@]}"; do
                label=${entry%%=*} app=${entry#*=}
                [ "$label" != "$entry" ] || label=$app
                [ -x "$app" ] || e2e_fail "no application at $app"
                grade=$([ "$hq" = 1 ] && echo "circuit" || echo "static")
                echo "== round $round: $label, ${type_names[$type]}, $grade" >&2
                rows+=("$label|${type_names[$type]}|$grade|$round|$(measure_run "$app" "$type" "$hq")")
            done
        done
    done
done

echo
echo "Missed JACK cycles over ${MEASURE_SECONDS} s (JACK dummy 48 kHz / 512$([ "${E2E_JACK_REALTIME:-0}" = 1 ] && echo ", real-time" || echo ", not real-time");" \
    "maximum drive, pink noise -14 dBFS RMS${MEASURE_CPUS:+; pinned to CPUs $MEASURE_CPUS})"
printf '%-40s %-7s %-8s %5s %7s\n' application type grade round missed
for row in "${rows[@]}"; do
    IFS='|' read -r label type grade round missed <<<"$row"
    printf '%-40s %-7s %-8s %5s %7s\n' "$label" "$type" "$grade" "$round" "$missed"
done
