#include "tests/editor/FrameHarness.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <vector>

/** The in-memory window: keeps its bounds and collects the repaints; everything else does nothing. */
class FrameHarness::Peer final : public juce::ComponentPeer
{
public:
    Peer (juce::Component& c, int flags, juce::RectangleList<int>& region)
        : juce::ComponentPeer (c, flags)
        , pending (region)
    {
    }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override
    {
        return p + bounds.getPosition().toFloat();
    }
    juce::Point<float> globalToLocal (juce::Point<float> p) override
    {
        return p - bounds.getPosition().toFloat();
    }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
#if JUCE_MAJOR_VERSION >= 8
    // JUCE 8 asks the peer itself whether its window is on screen; the in-memory one always is.
    bool isShowing() const override { return true; }
#endif
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    juce::ComponentPeer::OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>& area) override { pending.add (area); }
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return {"Software Renderer"}; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::RectangleList<int>& pending;
    juce::Rectangle<int> bounds;
};

FrameHarness::FrameHarness (juce::Component& c)
    : content (c)
{
    addAndMakeVisible (content);
    setSize (content.getWidth(), content.getHeight());
    setVisible (true);
    addToDesktop (0);
    liveFrame = juce::Image (juce::Image::ARGB, std::max (1, getWidth()), std::max (1, getHeight()), true,
                             juce::SoftwareImageType());
    flush();
}

FrameHarness::~FrameHarness()
{
    removeFromDesktop();
    removeChildComponent (&content);
}

juce::ComponentPeer* FrameHarness::createNewPeer (int styleFlags, void*)
{
    return new Peer (*this, styleFlags, pending);
}

void FrameHarness::resized()
{
    content.setBounds (getLocalBounds());
}

void FrameHarness::paintRegion (juce::Image& image, const juce::RectangleList<int>& region)
{
    // As the X11 window does: the region is cleared, then painted from the top of the hierarchy.
    for (const auto& r : region)
        image.clear (r);
    juce::LowLevelGraphicsSoftwareRenderer context (image, {}, region);
    if (auto* peer = getPeer())
        peer->handlePaint (context);
}

juce::int64 FrameHarness::flush()
{
    auto region = pending;
    pending.clear();
    region.clipTo (liveFrame.getBounds());
    if (region.isEmpty())
        return 0;
    juce::int64 area = 0;
    for (const auto& r : region)
        area += static_cast<juce::int64> (r.getWidth()) * r.getHeight();
    paintRegion (liveFrame, region);
    paintedPixels += area;
    return area;
}

juce::Image FrameHarness::paintFull()
{
    juce::Image image (juce::Image::ARGB, liveFrame.getWidth(), liveFrame.getHeight(), true,
                       juce::SoftwareImageType());
    paintRegion (image, juce::RectangleList<int> (image.getBounds()));
    return image;
}

namespace
{
/** The largest difference of any channel between two ARGB words. */
int channelDistance (juce::uint32 p, juce::uint32 q)
{
    int m = 0;
    for (int shift = 0; shift < 32; shift += 8)
        m = std::max (
            m, std::abs (static_cast<int> ((p >> shift) & 0xffu) - static_cast<int> ((q >> shift) & 0xffu)));
    return m;
}

/** Per pixel of image, the smallest channelDistance to the references (all of image's size). */
ImageDifference compareWithNearest (const juce::Image& image, std::initializer_list<juce::Image> references,
                                    int tolerance)
{
    ImageDifference d;
    for (const auto& r : references)
        if (r.getWidth() != image.getWidth() || r.getHeight() != image.getHeight())
        {
            d.maxChannel = -1;
            d.pixelsOver = static_cast<juce::int64> (std::max (image.getWidth(), r.getWidth()))
                           * std::max (image.getHeight(), r.getHeight());
            return d;
        }
    const juce::Image::BitmapData di (image, juce::Image::BitmapData::readOnly);
    std::vector<std::unique_ptr<juce::Image::BitmapData>> refs;
    for (const auto& r : references)
        refs.push_back (std::make_unique<juce::Image::BitmapData> (r, juce::Image::BitmapData::readOnly));
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = di.getPixelColour (x, y).getARGB();
            int m = 255;
            for (const auto& r : refs)
                m = std::min (m, channelDistance (p, r->getPixelColour (x, y).getARGB()));
            if (m > d.maxChannel)
            {
                d.maxChannel = m;
                d.worst = {x, y};
            }
            if (m > tolerance)
            {
                ++d.pixelsOver;
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                d.bounds = d.bounds.isEmpty() ? pixel : d.bounds.getUnion (pixel);
            }
        }
    return d;
}
} // namespace

ImageDifference compareImages (const juce::Image& a, const juce::Image& b, int tolerance)
{
    return compareWithNearest (a, {b}, tolerance);
}

ImageDifference compareWithEither (const juce::Image& image, const juce::Image& a, const juce::Image& b,
                                   int tolerance)
{
    return compareWithNearest (image, {a, b}, tolerance);
}
