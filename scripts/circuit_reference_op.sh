#!/bin/sh
# Regenerates the DC operating points of the four preamp reference netlists
# with ngspice (Debian package "ngspice"). Writes, for every circuit, the file
# tests/data/circuit/<name>_op.txt with one line "<node> <volts>" per circuit
# node, nodes ascending. Run from anywhere; needs only ngspice and awk.
set -eu
dir=$(cd "$(dirname "$0")/../tests/data/circuit" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for name in ntype brit fsf atype; do
    # Netlist without its .end, then the analysis: tight tolerances so that
    # the operating point is resolved far below the 1e-5 V comparison limit.
    sed '/^\.end$/d' "$dir/$name.cir" | sed "s|^\.include models\.inc|.include $dir/models.inc|" > "$work/$name.cir"
    cat >> "$work/$name.cir" <<CTRL
.options reltol=1e-10 vntol=1e-13 abstol=1e-16 itl1=2000 gminsteps=20 srcsteps=20
.control
set filetype=ascii
op
write $work/$name.raw all
.endc
.end
CTRL
    # ngspice -b exits with 1 when no .print line exists; judge by the raw file.
    ngspice -b "$work/$name.cir" > "$work/$name.log" 2>&1 || true
    if ! grep -q '^Values:' "$work/$name.raw" 2>/dev/null; then cat "$work/$name.log"; exit 1; fi
    if grep -qi 'singular\|no convergence\|error' "$work/$name.log"; then cat "$work/$name.log"; exit 1; fi
    # ASCII rawfile: variable names after "Variables:", values after "Values:".
    awk '
        /^Variables:/ { invars = 1; next }
        /^Values:/    { invars = 0; invals = 1; k = 0; next }
        invars        { name[$1] = $2; nvar = $1 + 1; next }
        invals        { val = (k == 0) ? $2 : $1; v[k++] = val }
        END {
            for (i = 0; i < nvar; ++i) {
                n = name[i]
                if (n ~ /^v\([0-9]+\)$/) { gsub(/[v()]/, "", n); if (n + 0 > 0) printf "%d %s\n", n, v[i] }
                else if (n ~ /^[0-9]+$/ && n + 0 > 0) printf "%d %s\n", n, v[i]
            }
        }' "$work/$name.raw" | sort -n > "$dir/${name}_op.txt"
    echo "$name: $(wc -l < "$dir/${name}_op.txt") nodes"
done
