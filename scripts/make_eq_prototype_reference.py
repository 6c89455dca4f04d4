#!/usr/bin/python3
"""Writes tests/data/eq_prototype_magnitudes.csv: magnitudes of the five analogue second-order
prototypes of the equaliser's filter fitting, evaluated by scipy.signal.freqs from their
polynomial coefficients. The C++ tests compare dsp::fit::analogResponse against this table.

With A = 10^(gain/40) and s normalised to the corner frequency f0:
  0 low-pass    1 / (s^2 + s/Q + 1)
  1 high-pass   s^2 / (s^2 + s/Q + 1)
  2 peak        (s^2 + s A/Q + 1) / (s^2 + s/(A Q) + 1)
  3 low shelf   A (s^2 + s sqrt(A)/Q + A) / (A s^2 + s sqrt(A)/Q + 1)
  4 high shelf  A (A s^2 + s sqrt(A)/Q + 1) / (s^2 + s sqrt(A)/Q + A)

Run: /usr/bin/python3 scripts/make_eq_prototype_reference.py
"""
import os

import numpy as np
from scipy import signal


def prototype(kind, q, gain_db):
    a = 10.0 ** (gain_db / 40.0)
    ra = np.sqrt(a)
    if kind == 0:
        return [1.0], [1.0, 1.0 / q, 1.0]
    if kind == 1:
        return [1.0, 0.0, 0.0], [1.0, 1.0 / q, 1.0]
    if kind == 2:
        return [1.0, a / q, 1.0], [1.0, 1.0 / (a * q), 1.0]
    if kind == 3:
        return [a, a * ra / q, a * a], [a, ra / q, 1.0]
    return [a * a, a * ra / q, a], [1.0, ra / q, a]


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "eq_prototype_magnitudes.csv")
    f0 = 2500.0
    freqs = np.geomspace(20.0, 48000.0, 25)
    with open(out, "w") as fh:
        fh.write("kind,f0,q,gainDb,freqHz,magnitude\n")
        for kind in range(5):
            for q in (0.3, 0.7071, 4.0):
                for gain in ((0.0,) if kind < 2 else (-15.0, 6.0, 18.0)):
                    b, a = prototype(kind, q, gain)
                    _, h = signal.freqs(b, a, worN=freqs / f0)
                    for f, m in zip(freqs, np.abs(h)):
                        fh.write(f"{kind},{f0:.17g},{q:.17g},{gain:.17g},{f:.17g},{m:.17g}\n")


if __name__ == "__main__":
    main()
