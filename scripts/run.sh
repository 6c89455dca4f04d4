#!/usr/bin/env bash
# Builds and starts the standalone application.
# Without an audio device it starts a JACK dummy server so that audio flows; without a display it
# runs the application under Xvfb, saves a screenshot into the build folder after a few seconds
# and closes the window as a window manager would, so that the application stops cleanly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build
app=build/Corvane_artefacts/Release/Standalone/Corvane
closer=build/tests/e2e/x11_close
source tests/e2e/e2e-lib.sh

if ! ls /dev/snd/pcmC* >/dev/null 2>&1; then
    echo "No audio device: starting a JACK dummy server."
    e2e_start_jack
    settings="$HOME/.config/Corvane.settings"
    grep -q 'name="audioSetup"' "$settings" 2>/dev/null || e2e_write_jack_settings "$settings"
fi

if [ -z "${DISPLAY:-}" ]; then
    echo "No display: running under Xvfb."
    e2e_start_xvfb
    "$closer" --intern
    e2e_start_app "$app"
    "$closer" --wait Corvane 30 || e2e_fail "the window did not appear"
    sleep 4
    import -window root build/screenshot.png
    echo "Screenshot saved to build/screenshot.png"
    e2e_close_app "$closer"
    echo "The application stopped cleanly."
else
    "$app"
fi
