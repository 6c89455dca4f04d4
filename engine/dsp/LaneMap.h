#pragma once

namespace dsp
{
/**
    Runs fn (x, a, b) over the `count` lanes of `in`, as many lanes to a register as the lane type
    V holds (Double2 or Double4), writing its two results to `a` and `b`. A tail shorter than a
    register is padded with copies of its last lane, whose results are dropped: every lane gets
    the bits fn gives it, whatever its neighbours.
*/
template <typename V, typename Fn>
inline void mapLanes (const double* in, double* a, double* b, int count, Fn&& fn) noexcept
{
    constexpr int width = (int)(sizeof (V) / sizeof (double));
    int i = 0;
    for (; i + width <= count; i += width)
    {
        V av, bv;
        fn (V::load (in + i), av, bv);
        av.store (a + i);
        bv.store (b + i);
    }
    if (i < count)
    {
        const int rest = count - i;
        alignas (32) double lanes[width], as[width], bs[width];
        for (int l = 0; l < width; ++l)
            lanes[l] = in[i + (l < rest ? l : rest - 1)];
        V av, bv;
        fn (V::load (lanes), av, bv);
        av.store (as);
        bv.store (bs);
        for (int l = 0; l < rest; ++l)
        {
            a[i + l] = as[l];
            b[i + l] = bs[l];
        }
    }
}
} // namespace dsp
