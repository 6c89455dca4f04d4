#!/usr/bin/env bash
# Measures what the running application costs: its threads' CPU time while the console is shown.
#
#   scripts/measure-editor-cost.sh [LABEL=]APP ...
#
# Starts the standalone application the way the run command does (Xvfb, a JACK dummy server at
# 48 kHz with 512-sample periods, the default state with its analyser on) once per application and
# window size, plays white noise at -20 dBFS RMS into its inputs through the JACK test client, and
# samples the CPU time of the application's threads from /proc for a fixed time in each situation:
#   noise          the console, noise playing
#   spectrum page  the spectrum page open (its spectrogram view), noise playing
#   silence        the console, the noise stopped and the analyser decayed
# Prints one table: per application and situation the message thread, the audio thread (JACK's
# process thread), all of the application's threads and the X server, each in % of one core.
# Several applications are measured one after the other in one session (compare them there, not
# across runs). Without an APP it measures build/Corvane_artefacts/Release/Standalone/Corvane.
#
# Environment: BUILD (folder with the test tools, default build), SCALES (window scales, default
# "0.9 1.5"), MEASURE_SECONDS (default 10), DECAY_SECONDS (wait after the noise stops, default 25),
# MEASURE_CPU (a core to pin the X server, JACK, the noise client and the application to).
# A measuring tool, not a test: the test command does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
SCALES=${SCALES:-"0.9 1.5"}
MEASURE_SECONDS=${MEASURE_SECONDS:-10}
DECAY_SECONDS=${DECAY_SECONDS:-25}
MEASURE_CPU=${MEASURE_CPU:-}

tools=$BUILD/tests/e2e
closer=$tools/x11_close statetool=$tools/state_tool probe=$tools/screen_probe jackprobe=$tools/jack_probe
for tool in "$closer" "$statetool" "$probe" "$jackprobe"; do
    [ -x "$tool" ] || { echo "missing $tool: build the project first (scripts/build.sh $BUILD)" >&2; exit 1; }
done
apps=("$@")
[ ${#apps[@]} -gt 0 ] || apps=("$BUILD/Corvane_artefacts/Release/Standalone/Corvane")

# The largest window (1770 x 1320 at scale 1.5) must fit on the screen with its title bar.
export E2E_SCREEN=2000x1500
source tests/e2e/e2e-lib.sh
e2e_require xdotool import awk

pin() {
    [ -z "$MEASURE_CPU" ] || taskset -apc "$MEASURE_CPU" "$1" >/dev/null
}

e2e_start_xvfb
xvfb_pid=${E2E_PIDS[-1]}
pin "$xvfb_pid"
"$closer" --intern
e2e_start_jack
pin "${E2E_PIDS[-1]}"

# CPU time in nanoseconds of every thread of process $1, one "tid comm ns slices" line each:
# the scheduler's run time and number of time slices where the kernel keeps them, else user and
# system time from stat.
thread_times() {
    local task tid comm run slices
    for task in /proc/"$1"/task/*; do
        tid=${task##*/}
        comm=$(tr ' ' '_' <"$task/comm" 2>/dev/null) || continue
        if read -r run _ slices <"$task/schedstat" 2>/dev/null; then
            echo "$tid $comm $run $slices"
        else
            awk -v tid="$tid" -v comm="$comm" -v hz="$(getconf CLK_TCK)" \
                '{ sub(/^.*\) /, ""); print tid, comm, ($12 + $13) * 1e9 / hz, 0 }' "$task/stat" || true
        fi
    done
}

# JACK's process thread of process $1: of the threads other than the message thread and JUCE's
# timer thread, the one that runs most often (once per period, 93.75 times a second).
find_audio_thread() {
    local before after
    before=$(thread_times "$1")
    sleep 2
    after=$(thread_times "$1")
    awk -v pid="$1" 'NR == FNR { slices[$1] = $4; next }
        $1 != pid && $2 != "JUCE_Timer" && ($1 in slices) {
            d = $4 - slices[$1]; if (d > best) { best = d; tid = $1 } }
        END { print tid + 0 }' <(echo "$before") <(echo "$after")
}

# Samples for MEASURE_SECONDS and prints "message audio app xserver" in % of one core.
measure() {
    local app_pid=$1 audio_tid=$2 t0 t1 a0 a1 x0 x1
    t0=$(date +%s%N)
    a0=$(thread_times "$app_pid")
    x0=$(thread_times "$xvfb_pid")
    sleep "$MEASURE_SECONDS"
    t1=$(date +%s%N)
    a1=$(thread_times "$app_pid")
    x1=$(thread_times "$xvfb_pid")
    awk -v pid="$app_pid" -v audio="$audio_tid" -v span=$((t1 - t0)) '
        FILENAME == ARGV[1] { a0[$1] = $3; next }
        FILENAME == ARGV[2] { d = $3 - a0[$1]; all += d; if ($1 == pid) msg = d; if ($1 == audio) aud = d; next }
        FILENAME == ARGV[3] { x0[$1] = $3; next }
        { xs += $3 - x0[$1] }
        END { printf "%.1f %.1f %.1f %.1f\n", 100 * msg / span, 100 * aud / span, 100 * all / span, 100 * xs / span }
    ' <(echo "$a0") <(echo "$a1") <(echo "$x0") <(echo "$x1")
}

# Screen position of the canvas point ($2, $3) at scale $1 (the editor's origin in ox, oy).
canvas_x() { awk -v s="$1" -v u="$2" -v o="$ox" 'BEGIN { printf "%d", o + s * u + 0.5 }'; }
canvas_y() { awk -v s="$1" -v v="$2" -v o="$oy" 'BEGIN { printf "%d", o + s * v + 0.5 }'; }

shot="$E2E_TMP/shot.png"
# Whether the pixel at canvas point (600, 20), in the title band, is $2 (at scale $1).
title_point_is() {
    import -window root "$shot" 2>/dev/null || return 1
    [ "$("$probe" "$shot" pixel "$(canvas_x "$1" 600)" "$(canvas_y "$1" 20)")" = "$2" ]
}
console_shows() { title_point_is "$1" ff121b20; }
page_shows() { title_point_is "$1" ff10171b; }

# Finds the window, places the editor's origin in (ox, oy) and checks that the console shows
# there (scale $1, editor w x h in $2, $3). The editor fills the window below its title bar,
# inside a border of equal width.
locate_console() {
    local window
    window=$(xdotool search --onlyvisible --name '^Corvane$' 2>/dev/null | head -n1) || true
    [ -n "$window" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$window")" || return 1
    local border=$(((WIDTH - $2) / 2))
    ox=$((X + border)) oy=$((Y + HEIGHT - border - $3))
    console_shows "$1"
}

rows=()
for entry in "${apps[@]}"; do
    label=${entry%%=*} app=${entry#*=}
    [ "$label" != "$entry" ] || label=$app
    [ -x "$app" ] || e2e_fail "no application at $app"
    for scale in $SCALES; do
        w=$(awk -v s="$scale" 'BEGIN { printf "%d", 1180 * s + 0.5 }')
        h=$(awk -v s="$scale" 'BEGIN { printf "%d", 880 * s + 0.5 }')
        echo "== $label at ${w} x ${h} (scale $scale)" >&2
        rm -rf "$E2E_TMP/home"
        e2e_prepare_home
        "$statetool" setpref "$E2E_SETTINGS" consoleEditorWidth "$w"
        "$statetool" setpref "$E2E_SETTINGS" consoleEditorHeight "$h"

        e2e_start_app "$app"
        pin "$E2E_APP_PID"
        e2e_wait_ports
        "$closer" --wait Corvane 60 || e2e_fail "no window titled Corvane"
        e2e_retry 20 locate_console "$scale" "$w" "$h" || e2e_fail "the console is not showing"
        sleep 2
        audio_tid=$(find_audio_thread "$E2E_APP_PID")
        [ "$audio_tid" != 0 ] || e2e_fail "no audio thread found"

        "$jackprobe" noise 0.1 600 >/dev/null 2>&1 &
        noise=$!
        E2E_PIDS+=($noise)
        pin "$noise"
        sleep 3
        rows+=("$label|$scale|noise|$(measure "$E2E_APP_PID" "$audio_tid")")

        e2e_click_until "$(canvas_x "$scale" 735)" "$(canvas_y "$scale" 34)" page_shows "$scale" \
            || e2e_fail "the spectrum page did not open"
        sleep 2
        rows+=("$label|$scale|spectrum page|$(measure "$E2E_APP_PID" "$audio_tid")")
        e2e_click_until "$(canvas_x "$scale" 1126)" "$(canvas_y "$scale" 23)" console_shows "$scale" \
            || e2e_fail "the spectrum page did not close"

        kill "$noise" 2>/dev/null || true
        wait "$noise" 2>/dev/null || true
        sleep "$DECAY_SECONDS"
        rows+=("$label|$scale|silence|$(measure "$E2E_APP_PID" "$audio_tid")")

        e2e_close_app "$closer"
    done
done

echo
echo "CPU time of the application's threads in % of one core, over ${MEASURE_SECONDS} s per situation"
echo "(JACK dummy 48 kHz / 512, default state, analyser on; noise: white, -20 dBFS RMS)"
printf '%-40s %5s  %-14s %8s %8s %8s %8s\n' application scale situation message audio "all app" "X server"
for row in "${rows[@]}"; do
    IFS='|' read -r label scale situation figures <<<"$row"
    read -r msg aud all xs <<<"$figures"
    printf '%-40s %5s  %-14s %8s %8s %8s %8s\n' "$label" "$scale" "$situation" "$msg" "$aud" "$all" "$xs"
done
