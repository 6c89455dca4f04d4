#include "editor/DevicePixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
} // namespace

std::optional<juce::AffineTransform> deviceTransform (juce::Graphics& g)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr)
        return std::nullopt;
    const StackContext& context = *renderer;
    const auto t = (context.*StackAccess::stackMember)->transform.getTransform();
    if (t.mat01 != 0.0f || t.mat10 != 0.0f || !(t.mat00 > 0.0f) || !(t.mat11 > 0.0f))
        return std::nullopt;
    return t;
}

bool Placement::operator== (const Placement& other) const noexcept
{
    const auto same = [] (const juce::AffineTransform& a, const juce::AffineTransform& b)
    {
        return a.mat00 == b.mat00 && a.mat01 == b.mat01 && a.mat02 == b.mat02 && a.mat10 == b.mat10
               && a.mat11 == b.mat11 && a.mat12 == b.mat12;
    };
    return same (device, other.device) && pixels == other.pixels && same (toImage, other.toImage);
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
template <typename Pixel>
void tweenLines (const juce::Image::BitmapData& a, const juce::Image::BitmapData& b,
                 juce::Image::BitmapData& out, juce::uint32 amount)
{
    for (int y = 0; y < out.height; ++y)
    {
        const auto* pa = reinterpret_cast<const Pixel*> (a.getLinePointer (y));
        const auto* pb = reinterpret_cast<const Pixel*> (b.getLinePointer (y));
        auto* po = reinterpret_cast<Pixel*> (out.getLinePointer (y));
        for (int x = 0; x < out.width; ++x)
        {
            po[x] = pa[x];
            po[x].tween (pb[x], amount);
        }
    }
}
} // namespace

void blend (const juce::Image& from, const juce::Image& to, float t, juce::Image& result)
{
    if (result.getFormat() != from.getFormat() || result.getWidth() != from.getWidth()
        || result.getHeight() != from.getHeight())
        result = juce::Image (from.getFormat(), from.getWidth(), from.getHeight(), false,
                              juce::SoftwareImageType());
    const auto amount = static_cast<juce::uint32> (juce::roundToInt (t * 255.0f));
    const juce::Image::BitmapData a (from, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (to, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    if (from.getFormat() == juce::Image::RGB)
        tweenLines<juce::PixelRGB> (a, b, out, amount);
    else
        tweenLines<juce::PixelARGB> (a, b, out, amount);
}

void copyPixels (const juce::Image& from, juce::Point<int> fromOrigin, juce::Image& into,
                 juce::Point<int> intoOrigin)
{
    const auto area = juce::Rectangle<int> (intoOrigin.x, intoOrigin.y, into.getWidth(), into.getHeight())
                          .getIntersection ({fromOrigin.x, fromOrigin.y, from.getWidth(), from.getHeight()});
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
