#!/usr/bin/env bash
# Cycle key menus under a private X server: runs the key menu test program (path in $1), which
# injects its mouse and key input through XTest.
source "$(dirname "$0")/e2e-lib.sh"
e2e_start_xvfb
"$1"
