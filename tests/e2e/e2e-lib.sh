# Shared steps of the end-to-end tests: a private X server, a private JACK dummy server, the
# standalone application with a prepared settings file, and cleanup of everything started.
# Sourced by the test scripts; every function fails loudly.

set -euo pipefail

E2E_PIDS=()
E2E_TMP=$(mktemp -d /tmp/corvane-e2e.XXXXXX)

# ImageMagick's screenshot waits on the X server and has been seen to hang on a loaded machine:
# every script's `import` gives up after 20 s (a failed screenshot, which the callers retry or
# report) instead of running into the test's timeout; one that ignores the request to stop is
# killed 5 s later.
import() { timeout -k 5 20 import "$@"; }

e2e_fail() {
    echo "FAIL: $*" >&2
    if [ -s "$E2E_TMP/app.log" ]; then
        echo "--- application output:" >&2
        tail -n 30 "$E2E_TMP/app.log" >&2
    fi
    exit 1
}

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${E2E_PIDS[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || e2e_fail "$tool is not installed"
    done
}

# Starts Xvfb on a free display and exports DISPLAY. The screen is 1600 x 1000 unless E2E_SCREEN
# gives another WIDTHxHEIGHT.
e2e_start_xvfb() {
    e2e_require Xvfb
    local fifo="$E2E_TMP/displayfd"
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1600x1000}x24" -nolisten tcp -noreset 3>"$fifo" 2>"$E2E_TMP/xvfb.log" &
    E2E_PIDS+=($!)
    for _ in $(seq 100); do [ -s "$fifo" ] && break; sleep 0.1; done
    [ -s "$fifo" ] || e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$(head -n1 "$fifo")"
}

# Starts a JACK dummy server under a private name (exported as JACK_DEFAULT_SERVER), without
# real-time scheduling unless E2E_JACK_REALTIME is 1.
e2e_start_jack() {
    e2e_require jackd jack_lsp
    export JACK_DEFAULT_SERVER="corvane-e2e-$$"
    export JACK_NO_AUDIO_RESERVATION=1
    # JACK keeps a registry of at most eight servers in shared memory, and a server killed
    # without its shutdown keeps its entry for good ("Too many servers already active"). With
    # no JACK server running at all, every entry is stale: start from an empty registry.
    if ! pgrep -x 'jackd|jackdbus' >/dev/null; then
        rm -f /dev/shm/jack-shm-registry 2>/dev/null || true
    fi
    local scheduling=--no-realtime
    [ "${E2E_JACK_REALTIME:-0}" != 1 ] || scheduling=--realtime
    jackd "$scheduling" -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 -C 2 -P 2 >"$E2E_TMP/jackd.log" 2>&1 &
    E2E_PIDS+=($!)
    for _ in $(seq 100); do timeout -k 2 5 jack_lsp >/dev/null 2>&1 && return 0; sleep 0.1; done
    e2e_fail "jackd did not start: $(cat "$E2E_TMP/jackd.log")"
}

# Writes settings (file in $1) that open the JACK device; with "unmuted" as $2 the device input
# is not muted either.
e2e_write_jack_settings() {
    local mute=""
    [ "${2:-}" = unmuted ] && mute='  <VALUE name="shouldMuteInput" val="0"/>'
    mkdir -p "$(dirname "$1")"
    cat >"$1" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="512"/>
  </VALUE>
$mute
</PROPERTIES>
XML
}

# Gives the application a private home whose settings open the JACK device with the input
# unmuted. The settings file path is in E2E_SETTINGS.
e2e_prepare_home() {
    export HOME="$E2E_TMP/home"
    E2E_SETTINGS="$HOME/.config/Corvane.settings"
    e2e_write_jack_settings "$E2E_SETTINGS" unmuted
}

# The common start of a test of the application: Xvfb, the close tool ($1) interning its atom
# (JUCE looks the atom up only if it already exists), JACK and a private home. The settings file
# path is in E2E_SETTINGS.
e2e_start_session() {
    e2e_start_xvfb
    "$1" --intern
    e2e_start_jack
    e2e_prepare_home
}

# As e2e_start_session (close tool in $1), and the settings give the console editor its design
# size of 1180 x 880 (written with the state tool in $2), so its canvas shows at scale 1.
e2e_start_console_session() {
    e2e_start_session "$1"
    "$2" setpref "$E2E_SETTINGS" consoleEditorWidth 1180
    "$2" setpref "$E2E_SETTINGS" consoleEditorHeight 880
}

# Starts the application (path in $1) in the background; its PID is in E2E_APP_PID.
e2e_start_app() {
    "$1" >"$E2E_TMP/app.log" 2>&1 &
    E2E_APP_PID=$!
    E2E_PIDS+=($E2E_APP_PID)
}

# Waits until the application's four JACK ports exist.
e2e_wait_ports() {
    local ports
    for _ in $(seq 600); do
        ports=$(timeout -k 2 5 jack_lsp 2>/dev/null | grep '^Corvane:' | sort | tr '\n' ' ' || true)
        [ "$ports" = "Corvane:in_1 Corvane:in_2 Corvane:out_1 Corvane:out_2 " ] && return 0
        kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the application exited: $(cat "$E2E_TMP/app.log")"
        sleep 0.1
    done
    e2e_fail "the application's JACK ports did not appear (found: ${ports:-none})"
}

# Closes the window as a window manager does (tool in $1) and waits for the process to end. The
# message is sent again every few seconds: one that arrives while the window is still being set
# up is dropped by the application.
e2e_close_app() {
    "$1" --wait Corvane 60 || e2e_fail "no window titled Corvane"
    for _ in $(seq 12); do
        "$1" Corvane || true
        for _ in $(seq 50); do
            if ! kill -0 "$E2E_APP_PID" 2>/dev/null; then
                local status=0
                wait "$E2E_APP_PID" || status=$?
                [ "$status" = 0 ] || e2e_fail "the application exited with status $status"
                return 0
            fi
            sleep 0.1
        done
    done
    e2e_fail "the application did not quit after WM_DELETE_WINDOW"
}

# Runs a check (a command and its arguments) again every 0.25 s until it holds or $1 seconds have
# passed; returns whether it held. A check that needs a repaint waits for it this way instead of
# sleeping a fixed time, which a loaded machine can outrun.
e2e_retry() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.25
    done
}

# Clicks at screen position ($1, $2) with the press and release held apart: a click whose two
# events arrive together is sometimes lost on a loaded machine. Button $3 (default 1: left).
e2e_click() {
    local button=${3:-1}
    xdotool mousemove "$1" "$2" sleep 0.1 mousedown "$button" sleep 0.1 mouseup "$button"
}

# Clicks at screen position ($1, $2) until a check (the rest of the arguments) holds; clicks a
# second time only after 8 s without it holding. Returns whether it held.
e2e_click_until() {
    local x=$1 y=$2
    shift 2
    e2e_click "$x" "$y"
    e2e_retry 8 "$@" && return 0
    echo "no response to the click at ($x, $y) yet: clicking once more"
    e2e_click "$x" "$y"
    e2e_retry 8 "$@"
}

# Clicks a control that toggles, at screen position ($1, $2), until a check (the arguments after
# $3) holds, waiting up to 15 s after each click. A second click would toggle it back, so it clicks
# again (at most three clicks in all) only while the command $3 says the last click was not taken;
# once it was, it only waits. Returns whether the check held.
e2e_toggle_until() {
    local x=$1 y=$2 untaken=$3
    shift 3
    for _ in 1 2 3; do
        e2e_click "$x" "$y"
        e2e_retry 15 "$@" && return 0
        "$untaken" || { e2e_retry 15 "$@"; return; }
        echo "no response to the click at ($x, $y) yet: clicking once more"
    done
    return 1
}

# Whether the number $1 lies within $3 of $2.
e2e_within() {
    awk -v v="$1" -v e="$2" -v t="$3" 'BEGIN { d = v - e; if (d < 0) d = -d; exit !(d <= t) }'
}

# Whether two aarrggbb colours differ by at most $3 in every channel.
e2e_colour_near() {
    local a=$1 b=$2 t=$3 i
    for i in 0 2 4 6; do
        local d=$(( 16#${a:i:2} - 16#${b:i:2} ))
        [ "${d#-}" -le "$t" ] || return 1
    done
}

# Waits until a window titled Corvane exists (X11_CLOSE_TOOL $1) and the editor's frame shows in a
# screenshot (SCREEN_PROBE $2 finds its origin), then leaves that screenshot in $3.
e2e_screenshot_when_painted() {
    local closer=$1 probe=$2 shot=$3
    "$closer" --wait Corvane 60 || e2e_fail "no window titled Corvane"
    for _ in $(seq 100); do
        import -window root "$shot" 2>/dev/null && "$probe" "$shot" origin >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    e2e_fail "the editor's frame did not appear in the screenshot"
}

# Starts the application ($1), waits for its JACK ports and for its editor's frame at scale 1 in a
# screenshot (X11_CLOSE_TOOL $2, SCREEN_PROBE $3), and sets `shot` (that screenshot's path) and
# `ox`, `oy` (the canvas origin on the screen). Then take() refreshes the screenshot and
# pixel X Y prints the pixel at canvas (X, Y) as aarrggbb.
e2e_open_console() {
    e2e_start_app "$1"
    e2e_wait_ports
    shot="$E2E_TMP/shot.png"
    E2E_PROBE=$3
    e2e_screenshot_when_painted "$2" "$3" "$shot"
    read -r ox oy < <("$3" "$shot" origin) || e2e_fail "the editor's canvas did not appear at scale 1"
}
take() { import -window root "$shot" 2>/dev/null || e2e_fail "no screenshot"; }
pixel() { "$E2E_PROBE" "$shot" pixel $((ox + $1)) $((oy + $2)); }

# Prints an awk expression's value with four decimals.
calc() { awk "BEGIN { printf \"%.4f\", $1 }"; }
