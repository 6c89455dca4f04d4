#include "editor/DevicePixels.h"

#include "mirrak/juce_adapter/PixelRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__) && !defined(CORVANE_NO_X86_SIMD)
#include <emmintrin.h>
#endif

namespace devicepixels
{
namespace
{
using SoftwareState = juce::RenderingHelpers::SoftwareRendererSavedState;
using StackContext = juce::RenderingHelpers::StackBasedLowLevelGraphicsContext<SoftwareState>;

// The software renderer keeps its transform in the state stack of its base class, which the
// framework makes protected; a pointer to that member, named through a derived class, reads it
// without any cast of the renderer object.
struct StackAccess : StackContext
{
    static constexpr auto stackMember = &StackAccess::stack;
};

/** The software renderer's current state, when g draws with it. */
const SoftwareState* softwareState (juce::Graphics& g)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr)
        return nullptr;
    const StackContext& context = *renderer;
    return (context.*StackAccess::stackMember).operator->();
}

bool sameTransform (const juce::AffineTransform& a, const juce::AffineTransform& b) noexcept
{
    return a.mat00 == b.mat00 && a.mat01 == b.mat01 && a.mat02 == b.mat02 && a.mat10 == b.mat10
           && a.mat11 == b.mat11 && a.mat12 == b.mat12;
}

/** Draws image (made for placement) into target's pixels as the renderer's image fill at full
    opacity does: each row through juce::PixelARGB / PixelRGB blend, which for an RGB image is a
    copy; false (nothing drawn) when the target does not reach the device through placement. */
bool drawStraight (const Target& target, const juce::Image& image, const Placement& placement)
{
    if (!target.reaches (placement)
        || (image.getFormat() != juce::Image::ARGB && image.getFormat() != juce::Image::RGB))
        return false;
    const auto placed = image.getBounds() + placement.pixels.getPosition();
    const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (target.image, juce::Image::BitmapData::readWrite);
    const bool fromArgb = image.getFormat() == juce::Image::ARGB;
    const bool ontoArgb = target.image.getFormat() == juce::Image::ARGB;
    for (const auto& clipped : target.clip)
    {
        const auto r = clipped.getIntersection (placed);
        if (r.isEmpty())
            continue;
        const int n = r.getWidth();
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            const auto* s = src.getPixelPointer (r.getX() - placed.getX(), y - placed.getY());
            auto* d = dst.getPixelPointer (r.getX(), y);
            if (fromArgb && ontoArgb)
                mirrak::juce_adapter::blendArgbRow (reinterpret_cast<juce::PixelARGB*> (d),
                                                    reinterpret_cast<const juce::PixelARGB*> (s), n);
            else if (!fromArgb && !ontoArgb)
                std::memcpy (d, s, static_cast<std::size_t> (n * dst.pixelStride));
            else if (fromArgb)
                for (int x = 0; x < n; ++x, s += src.pixelStride, d += dst.pixelStride)
                    reinterpret_cast<juce::PixelRGB*> (d)->blend (
                        *reinterpret_cast<const juce::PixelARGB*> (s));
            else
                for (int x = 0; x < n; ++x, s += src.pixelStride, d += dst.pixelStride)
                    reinterpret_cast<juce::PixelARGB*> (d)->set (
                        *reinterpret_cast<const juce::PixelRGB*> (s));
        }
    }
    return true;
}
} // namespace

std::optional<juce::AffineTransform> deviceTransform (juce::Graphics& g)
{
    const auto* state = softwareState (g);
    if (state == nullptr)
        return std::nullopt;
    const auto t = state->transform.getTransform();
    if (t.mat01 != 0.0f || t.mat10 != 0.0f || !(t.mat00 > 0.0f) || !(t.mat11 > 0.0f))
        return std::nullopt;
    return t;
}

bool Target::reaches (const Placement& placement) const noexcept
{
    return sameTransform (device, placement.device);
}

std::optional<Reached> reachArgb (juce::Graphics& g, const Placement& placement)
{
    const auto onto = target (g);
    if (!onto || !onto->reaches (placement) || onto->image.getFormat() != juce::Image::ARGB
        || onto->clip.getNumRectangles() > 1)
        return std::nullopt;
    return Reached{onto->image, onto->clip.getBounds().getIntersection (placement.pixels)};
}

std::optional<Target> target (juce::Graphics& g)
{
    const auto* state = softwareState (g);
    // Images are drawn at the fill colour's opacity.
    if (state == nullptr || state->fillType.colour.getAlpha() != 0xff)
        return std::nullopt;
    const auto device = deviceTransform (g);
    if (!device)
        return std::nullopt;
    Target result{state->image, *device, {}};
    if (result.image.getFormat() != juce::Image::ARGB && result.image.getFormat() != juce::Image::RGB)
        return std::nullopt;
    if (state->clip == nullptr)
        return result; // nothing shows
    const auto* rectangles = dynamic_cast<const SoftwareState::RectangleListRegionType*> (state->clip.get());
    if (rectangles == nullptr)
        return std::nullopt;
    result.clip = rectangles->clip;
    result.clip.clipTo (result.image.getBounds());
    return result;
}

bool Placement::operator== (const Placement& other) const noexcept
{
    return sameTransform (device, other.device) && pixels == other.pixels
           && sameTransform (toImage, other.toImage);
}

bool Placement::sameUpToWholePixels (const Placement& other) const noexcept
{
    if (device.mat00 != other.device.mat00 || device.mat11 != other.device.mat11 || device.mat01 != 0.0f
        || device.mat10 != 0.0f || other.device.mat01 != 0.0f || other.device.mat10 != 0.0f
        || pixels.getWidth() != other.pixels.getWidth() || pixels.getHeight() != other.pixels.getHeight())
        return false;
    // The offsets in whole pixels, and what is left of them: a difference of the float
    // translations this close to a whole number is a move by whole pixels.
    const float dx = device.mat02 - other.device.mat02, dy = device.mat12 - other.device.mat12;
    const auto wholeX = std::round (dx), wholeY = std::round (dy);
    return std::abs (dx - wholeX) < 1.0e-3f && std::abs (dy - wholeY) < 1.0e-3f
           && pixels.getX() - other.pixels.getX() == static_cast<int> (wholeX)
           && pixels.getY() - other.pixels.getY() == static_cast<int> (wholeY);
}

juce::Image& deviceScratch (juce::Rectangle<int> pixels)
{
    static juce::Image scratch;
    if (scratch.getWidth() < pixels.getRight() || scratch.getHeight() < pixels.getBottom())
        scratch = juce::Image (juce::Image::ARGB, std::max (scratch.getWidth(), pixels.getRight()),
                               std::max (scratch.getHeight(), pixels.getBottom()), false,
                               juce::SoftwareImageType());
    return scratch;
}

Placement place (const juce::AffineTransform& device, juce::Rectangle<float> area)
{
    Placement p;
    p.device = device;
    p.pixels = area.transformedBy (device).getSmallestIntegerContainer();
    p.toImage =
        device.translated (static_cast<float> (-p.pixels.getX()), static_cast<float> (-p.pixels.getY()));
    return p;
}

void drawAt (juce::Graphics& g, const juce::Image& image, const Placement& placement)
{
    if (const auto onto = target (g); onto && drawStraight (*onto, image, placement))
        return;
    // Back through the inverse of the device transform to the image's device position, with a
    // sixty-fourth of a pixel added: the renderer blits an image whose total transform is a
    // translation within an eighth of a pixel above a whole pixel without resampling, and the
    // round trip through the inverse can land a hair below.
    const auto x = static_cast<float> (placement.pixels.getX()) + 1.0f / 64.0f;
    const auto y = static_cast<float> (placement.pixels.getY()) + 1.0f / 64.0f;
    g.drawImageTransformed (
        image, juce::AffineTransform::translation (x, y).followedBy (placement.device.inverted()));
}

namespace
{
// PixelARGB::tween on the packed words themselves (even bytes 0x00rr00bb, odd bytes 0x00aa00gg,
// wrapping 32-bit arithmetic): half = (half + ((other - half) x amount >> 8)) & 0x00ff00ff.
inline juce::uint32 tweenWord (juce::uint32 d, juce::uint32 s, juce::uint32 amount) noexcept
{
    juce::uint32 even = d & 0x00ff00ffu;
    even += (((s & 0x00ff00ffu) - even) * amount) >> 8;
    even &= 0x00ff00ffu;
    juce::uint32 odd = (d >> 8) & 0x00ff00ffu;
    odd += ((((s >> 8) & 0x00ff00ffu) - odd) * amount) >> 8;
    odd &= 0x00ff00ffu;
    return (odd << 8) | even;
}

void tweenArgbLine (const juce::uint32* a, const juce::uint32* b, juce::uint32* out, int n,
                    juce::uint32 amount)
{
    int x = 0;
#if defined(__SSE2__) && !defined(CORVANE_NO_X86_SIMD)
    // Four pixels at a time in 16-bit lanes, as the packed tween comes out per channel.
    const auto zero = _mm_setzero_si128();
    const auto mix = [amount] (__m128i d, __m128i s)
    { return mirrak::juce_adapter::tweenLanes (d, s, static_cast<int> (amount)); };
    for (; x + 4 <= n; x += 4)
    {
        const auto d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (a + x));
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (b + x));
        const auto low = mix (_mm_unpacklo_epi8 (d, zero), _mm_unpacklo_epi8 (s, zero));
        const auto high = mix (_mm_unpackhi_epi8 (d, zero), _mm_unpackhi_epi8 (s, zero));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + x), _mm_packus_epi16 (low, high));
    }
#endif
    for (; x < n; ++x)
        out[x] = tweenWord (a[x], b[x], amount);
}

// PixelRGB::tween: the same on the red and blue pair and on green with an alpha of 255.
void tweenRgbLine (const juce::uint8* a, const juce::uint8* b, juce::uint8* out, int n, juce::uint32 amount)
{
    using P = juce::PixelRGB;
    for (int x = 0; x < n; ++x, a += 3, b += 3, out += 3)
    {
        juce::uint32 even = (juce::uint32 (a[P::indexR]) << 16) | a[P::indexB];
        even += ((((juce::uint32 (b[P::indexR]) << 16) | b[P::indexB]) - even) * amount) >> 8;
        juce::uint32 odd = 0xff0000u | a[P::indexG];
        odd += (((0xff0000u | b[P::indexG]) - odd) * amount) >> 8;
        out[P::indexG] = static_cast<juce::uint8> (odd & 0xff);
        out[P::indexB] = static_cast<juce::uint8> (even & 0xff);
        out[P::indexR] = static_cast<juce::uint8> (even >> 16);
    }
}

// Calls rowSpan (rectangle, y) for the parts of rectangles' rectangles within `within`, row by row
// and left to right on each row: images are then read and written in address order, each row of
// them once, as their caches prefetch best. The rectangles must not overlap.
template <typename RowSpan>
void forEachRowSpan (const juce::RectangleList<int>& rectangles, juce::Rectangle<int> within,
                     RowSpan&& rowSpan)
{
    std::vector<juce::Rectangle<int>> spans;
    for (const auto& r : rectangles)
        if (const auto clipped = r.getIntersection (within); !clipped.isEmpty())
            spans.push_back (clipped);
    std::sort (spans.begin(), spans.end(), [] (const auto& p, const auto& q) { return p.getX() < q.getX(); });
    const auto bounds = rectangles.getBounds().getIntersection (within);
    for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
        for (const auto& r : spans)
            if (y >= r.getY() && y < r.getBottom())
                rowSpan (r, y);
}
} // namespace

void blend (const juce::Image& from, const juce::Image& to, float t, juce::Image& result)
{
    if (result.getFormat() != from.getFormat() || result.getWidth() != from.getWidth()
        || result.getHeight() != from.getHeight())
        result = juce::Image (from.getFormat(), from.getWidth(), from.getHeight(), false,
                              juce::SoftwareImageType());
    blend (from, to, t, result, juce::RectangleList<int> (from.getBounds()));
}

void blend (const juce::Image& from, const juce::Image& to, float t, juce::Image& result,
            const juce::RectangleList<int>& region)
{
    if (to.getFormat() != from.getFormat() || to.getBounds() != from.getBounds()
        || result.getFormat() != from.getFormat() || result.getBounds() != from.getBounds()
        || (from.getFormat() != juce::Image::RGB && from.getFormat() != juce::Image::ARGB))
    {
        jassertfalse;
        return;
    }
    const auto amount = static_cast<juce::uint32> (juce::roundToInt (t * 255.0f));
    const juce::Image::BitmapData a (from, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (to, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (result, juce::Image::BitmapData::readWrite);
    forEachRowSpan (region, result.getBounds(),
                    [&] (const juce::Rectangle<int>& r, int y)
                    {
                        if (from.getFormat() == juce::Image::RGB)
                            tweenRgbLine (a.getPixelPointer (r.getX(), y), b.getPixelPointer (r.getX(), y),
                                          out.getPixelPointer (r.getX(), y), r.getWidth(), amount);
                        else
                            tweenArgbLine (
                                reinterpret_cast<const juce::uint32*> (a.getPixelPointer (r.getX(), y)),
                                reinterpret_cast<const juce::uint32*> (b.getPixelPointer (r.getX(), y)),
                                reinterpret_cast<juce::uint32*> (out.getPixelPointer (r.getX(), y)),
                                r.getWidth(), amount);
                    });
}

bool blendOnto (juce::Graphics& g, const juce::Image& from, const juce::Image& to, float t,
                juce::Point<int> origin)
{
    const auto* state = softwareState (g);
    if (state == nullptr || !state->transform.isOnlyTranslated || from.getFormat() != juce::Image::ARGB
        || to.getFormat() != juce::Image::ARGB || from.getBounds() != to.getBounds())
        return false;
    const auto onto = target (g);
    if (!onto)
        return false;
    const auto placed = from.getBounds() + origin + state->transform.offset;
    const auto amount = static_cast<juce::uint32> (juce::roundToInt (t * 255.0f));
    const juce::Image::BitmapData a (from, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (to, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (onto->image, juce::Image::BitmapData::readWrite);
    const bool rgb = onto->image.getFormat() == juce::Image::RGB;
    std::vector<juce::uint32> line (rgb ? static_cast<std::size_t> (from.getWidth()) : 0u);
    forEachRowSpan (
        onto->clip, placed,
        [&] (const juce::Rectangle<int>& r, int y)
        {
            const int sx = r.getX() - placed.getX();
            const int sy = y - placed.getY();
            const auto* pa = reinterpret_cast<const juce::uint32*> (a.getPixelPointer (sx, sy));
            const auto* pb = reinterpret_cast<const juce::uint32*> (b.getPixelPointer (sx, sy));
#if defined(__SSE2__) && !defined(CORVANE_NO_X86_SIMD)
            // The rectangle's next row of all three images, asked for while this one is tweened:
            // the rows are short (the clip leaves holes for every opaque child), too short for
            // the caches to see a stream in them.
            if (y + 1 < r.getBottom())
                for (int k = 0; k < r.getWidth(); k += 16)
                {
                    _mm_prefetch (reinterpret_cast<const char*> (pa + k) + a.lineStride, _MM_HINT_T0);
                    _mm_prefetch (reinterpret_cast<const char*> (pb + k) + b.lineStride, _MM_HINT_T0);
                    _mm_prefetch (reinterpret_cast<const char*> (out.getPixelPointer (r.getX() + k, y + 1)),
                                  _MM_HINT_T0);
                }
#endif
            if (!rgb)
            {
                tweenArgbLine (pa, pb, reinterpret_cast<juce::uint32*> (out.getPixelPointer (r.getX(), y)),
                               r.getWidth(), amount);
                return;
            }
            // An opaque ARGB pixel drawn onto RGB gives its colour channels.
            tweenArgbLine (pa, pb, line.data(), r.getWidth(), amount);
            auto* d = out.getPixelPointer (r.getX(), y);
            for (int x = 0; x < r.getWidth(); ++x, d += out.pixelStride)
                reinterpret_cast<juce::PixelRGB*> (d)->set (
                    *reinterpret_cast<const juce::PixelARGB*> (line.data() + x));
        });
    return true;
}

void copyPixels (const juce::Image& from, juce::Point<int> fromOrigin, juce::Image& into,
                 juce::Point<int> intoOrigin)
{
    copyPixels (from, fromOrigin, into, intoOrigin,
                {intoOrigin.x, intoOrigin.y, into.getWidth(), into.getHeight()});
}

void copyPixels (const juce::Image& from, juce::Point<int> fromOrigin, juce::Image& into,
                 juce::Point<int> intoOrigin, juce::Rectangle<int> within)
{
    const auto area = juce::Rectangle<int> (intoOrigin.x, intoOrigin.y, into.getWidth(), into.getHeight())
                          .getIntersection ({fromOrigin.x, fromOrigin.y, from.getWidth(), from.getHeight()})
                          .getIntersection (within);
    if (area.isEmpty())
        return;
    const juce::Image::BitmapData src (from, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (into, juce::Image::BitmapData::writeOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        std::memcpy (dst.getPixelPointer (area.getX() - intoOrigin.x, y - intoOrigin.y),
                     src.getPixelPointer (area.getX() - fromOrigin.x, y - fromOrigin.y),
                     static_cast<std::size_t> (area.getWidth() * dst.pixelStride));
}
} // namespace devicepixels
