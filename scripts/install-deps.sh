#!/usr/bin/env bash
# Installs everything the build, the tests and the application need (Debian, as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends \
    build-essential ccache cmake ninja-build pkg-config git clang-format-19 \
    juce-modules-source libjack-jackd2-dev jackd2 \
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev libxtst-dev \
    libxrandr-dev libxcursor-dev libxcomposite-dev libxrender-dev libgl-dev \
    libgtest-dev googletest libbenchmark-dev \
    xvfb x11-utils xdotool imagemagick fonts-dejavu-core procps clang libclang-rt-dev >/dev/null
