#!/bin/sh
# Regenerates the ngspice references of the four preamp netlists in
# tests/data/circuit/preamp (needs ngspice, Debian package "ngspice", and awk):
#   <name>_op.txt  DC operating point, one line "<node> <volts>" per circuit
#                  node, nodes ascending;
#   gains.txt      small-signal gains, one line
#                  "<name> <switch position or 0> <Hz> <dB>", at 100 Hz, 1 kHz
#                  and 10 kHz for the calibration setting of each circuit and
#                  all twelve FSF positions. The gains describe the circuits
#                  as the solver runs them at 96 kHz with trapezoidal
#                  companion models, which map the digital frequency f to the
#                  analogue frequency (96000/pi) tan (pi f / 96000): ngspice
#                  evaluates each gain at that frequency (1.0 Hz higher at
#                  1 kHz, 373 Hz higher at 10 kHz).
set -eu
dir=$(cd "$(dirname "$0")/../../tests/data/circuit/preamp" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes $work/$2.cir: netlist $1 without its .end, position $3 for the FSF
# switch parameter, then the analysis lines from stdin and .end.
netlist() {
    sed '/^\.end$/d' "$dir/$1.cir" |
        sed "s|^\.include models\.inc|.include $dir/models.inc|; s|^\.param pos=6$|.param pos=$3|" > "$work/$2.cir"
    # Tight tolerances resolve the solution far below the 1e-5 V comparison limit.
    echo ".options reltol=1e-10 vntol=1e-13 abstol=1e-16 itl1=2000 gminsteps=20 srcsteps=20" >> "$work/$2.cir"
    cat >> "$work/$2.cir"
    echo ".end" >> "$work/$2.cir"
}

# ngspice -b exits with 1 when the netlist has no .print line; judge by the log.
run() {
    ngspice -b "$work/$1.cir" > "$work/$1.log" 2>&1 || true
    if grep -qi 'singular\|no convergence\|error' "$work/$1.log"; then cat "$work/$1.log"; exit 1; fi
}

: > "$work/gains.txt"
for name in ntype brit fsf atype; do
    netlist "$name" "$name" 6 <<CTRL
.control
set filetype=ascii
op
write $work/$name.raw all
.endc
CTRL
    run "$name"
    if ! grep -q '^Values:' "$work/$name.raw" 2>/dev/null; then cat "$work/$name.log"; exit 1; fi
    # ASCII rawfile: variable names after "Variables:", values after "Values:".
    awk '
        /^Variables:/ { invars = 1; next }
        /^Values:/    { invars = 0; invals = 1; k = 0; next }
        invars        { name[$1] = $2; nvar = $1 + 1; next }
        invals        { v[k] = (k == 0) ? $2 : $1; ++k }
        END {
            for (i = 0; i < nvar; ++i) {
                n = name[i]
                if (n ~ /^v\([0-9]+\)$/) { gsub(/[v()]/, "", n); if (n + 0 > 0) printf "%d %s\n", n, v[i] }
            }
        }' "$work/$name.raw" | sort -n > "$dir/${name}_op.txt"
    echo "$name: $(wc -l < "$dir/${name}_op.txt") nodes"

    case $name in
        ntype) out="v(33)"; positions=0 ;;
        brit) out="v(51)-v(52)"; positions=0 ;;
        fsf) out="v(47)-v(48)"; positions="1 2 3 4 5 6 7 8 9 10 11 12" ;;
        atype) out="v(22)-v(23)"; positions=0 ;;
    esac
    for p in $positions; do
        for f in 100 1000 10000; do
            fa=$(awk -v f="$f" 'BEGIN { pi = atan2 (0, -1); x = pi * f / 96000; printf "%.9f", 96000 / pi * sin (x) / cos (x) }')
            netlist "$name" "${name}_ac${p}_$f" "$( [ "$p" = 0 ] && echo 6 || echo "$p")" <<CTRL
.control
set numdgt=12
ac lin 1 $fa $fa
let gdb = db($out)
print gdb
.endc
CTRL
            run "${name}_ac${p}_$f"
            awk -v n="$name" -v p="$p" -v f="$f" '$1 == "gdb" && $2 == "=" { print n, p, f, $3 }' "$work/${name}_ac${p}_$f.log" >> "$work/gains.txt"
        done
    done
done
cp "$work/gains.txt" "$dir/gains.txt"
echo "gains: $(wc -l < "$dir/gains.txt") lines"
