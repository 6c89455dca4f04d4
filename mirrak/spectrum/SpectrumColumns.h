#pragma once

namespace mirrak::spectrum
{

struct Analyser;

/**
    Reduces one trace of an analyser (N/2 + 1 levels in dB, `liveDb` or `peakDb`) to n columns
    spaced logarithmically from minHz to maxHz. Column i spans lo .. lo x r with r = (maxHz /
    minHz)^(1/n), the edges accumulated in double. A column holding bin centres takes the
    largest of them (bin 0 never; at least -120); one between two bin centres interpolates
    linearly at its centre; one at or above Nyquist is -120. Allocates nothing.
*/
void reduceColumns (const Analyser& analyser, const float* trace, float* destination, int n, float minHz,
                    float maxHz) noexcept;

/**
    Smooths n dB columns spanning `octaves` octaves to 1/fraction octave: two centred moving
    averages of width w = round (n / octaves / fraction / 2) in the power domain, which make a
    triangular window of about 1/fraction octave; near the ends the window is cut, not mirrored.
    A width of 1 or less, or a fraction of 0 or less, copies the columns unchanged.

    scratch holds n floats and prefix n + 1 doubles; neither may overlap source or destination.
    Allocates nothing.
*/
void smoothColumns (const float* source, float* destination, int n, float octaves, int fraction,
                    float* scratch, double* prefix) noexcept;

} // namespace mirrak::spectrum
