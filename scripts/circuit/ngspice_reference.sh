#!/bin/sh
# Regenerates the operating points that the solver tests compare against, with the Debian
# ngspice package (tested with ngspice-39):
#   sh scripts/circuit/ngspice_reference.sh
# For every netlist tests/data/circuit/<name>.cir it keeps the lines "<node> = <volts>" that the
# netlist's "print all" writes in tests/data/circuit/<name>.op. The tests read only the .op files.
set -eu
dir="$(cd "$(dirname "$0")/../../tests/data/circuit" && pwd)"
for cir in "$dir"/*.cir; do
    out="${cir%.cir}.op"
    ngspice -b "$cir" 2>/dev/null | grep -E '^[A-Za-z0-9_#]+ = ' > "$out"
    echo "wrote $out"
done
