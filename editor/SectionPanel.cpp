#include "editor/SectionPanel.h"

#include "editor/DevicePixels.h"
#include "editor/RotaryKnob.h"

#include "mirrak/juce_adapter/JuceCompat.h"
#include "mirrak/juce_adapter/Panels.h"

#include <algorithm>

namespace
{
constexpr juce::uint32 grooveDark = 0xff20292c;
constexpr juce::uint32 grooveLight = 0x16ffffff;
constexpr juce::uint8 accentBarAlpha = 0xd9;
constexpr juce::uint8 legendTextAlpha = 0x99;
constexpr juce::uint8 legendLineAlpha = 0x59;

/** Bounds with a negative width or height counted as 0. */
juce::Rectangle<int> clampedBounds (int x, int y, int w, int h)
{
    return {x, y, std::max (0, w), std::max (0, h)};
}
} // namespace

SectionPanel::SectionPanel (const juce::String& titleText)
    : title (titleText)
{
}

SectionPanel::~SectionPanel() = default;

void SectionPanel::addItem (juce::Component& component, int size)
{
    items.add ({&component, size});
    addAndMakeVisible (component);
}

juce::String SectionPanel::legendText (const juce::String& panelTitle)
{
    return panelTitle.contains ("CUT") ? "FILTER / RESONANCE" : "GAIN / FREQUENCY";
}

SectionPanel::Appearance SectionPanel::appearance() const
{
    Appearance a;
    a.width = getWidth();
    a.height = getHeight();
    a.title = title;
    a.subtitle = subtitle;
    a.accent = accent.getARGB();
    a.top = (hasPlate ? plateTop : Theme::panelTop).getARGB();
    a.bottom = (hasPlate ? plateBottom : Theme::panelBottom).getARGB();
    a.textDark = (hasPlate ? plateTextDark : Theme::textDark).getARGB();
    a.textMid = (hasPlate ? plateTextMid : Theme::textMid).getARGB();
    a.finish = hasPlate ? plateFinish : Theme::panelFinish;
    // The band sections with two knobs leave their third large slot empty: the legend fills it.
    a.legend = vertical && items.size() == 4;
    return a;
}

juce::Rectangle<int> SectionPanel::opaqueInterior() const
{
    return opaqueInteriorOf (appearance());
}

juce::Rectangle<int> SectionPanel::opaqueInteriorOf (const Appearance& a)
{
    // The plate is the rounded rectangle (1, 1, w - 2, h - 2), corner 2.5, outlined 1 wide.
    if (juce::Colour (a.top).getAlpha() != 0xff || juce::Colour (a.bottom).getAlpha() != 0xff)
        return {};
    return juce::Rectangle<int> (4, 4, std::max (0, a.width - 8), std::max (0, a.height - 8));
}

SectionPanel::Appearance SectionPanel::appearanceWith (juce::Colour accentColour, juce::Colour top,
                                                       juce::Colour bottom, juce::Colour textDark,
                                                       juce::Colour textMid, int finish) const
{
    auto a = appearance();
    a.accent = accentColour.getARGB();
    a.top = top.getARGB();
    a.bottom = bottom.getARGB();
    a.textDark = textDark.getARGB();
    a.textMid = textMid.getARGB();
    a.finish = finish;
    return a;
}

bool SectionPanel::blendsFadeStep() const
{
    const auto a = appearance();
    if (!fade.active || fade.from.finish != a.finish || fade.to.finish != a.finish)
        return false;
    const auto mix = [t = fade.t] (juce::uint32 from, juce::uint32 to)
    { return juce::Colour (from).interpolatedWith (juce::Colour (to), t).getARGB(); };
    auto between = fade.from;
    between.accent = mix (fade.from.accent, fade.to.accent);
    between.top = mix (fade.from.top, fade.to.top);
    between.bottom = mix (fade.from.bottom, fade.to.bottom);
    between.textDark = mix (fade.from.textDark, fade.to.textDark);
    between.textMid = mix (fade.from.textMid, fade.to.textMid);
    // The neon edge finish stacks six faint outlines, whose rounding in a blend of two pictures
    // reaches 3: such a plate is drawn straight.
    return between == a && fade.to.width == a.width && fade.to.height == a.height
           && a.finish != neonEdgeFinish;
}

juce::Image SectionPanel::fadePlate (int end) const
{
    if (!blendsFadeStep())
        return {};
    const auto& layer = fadeCaches[fade.t < 0.5f ? 0 : 1][end == 0 ? 0 : 1];
    const auto& image = layer.getImage();
    if (!layer.holds (end == 0 ? fade.from : fade.to) || image.getWidth() != getWidth()
        || image.getHeight() != getHeight())
        return {};
    return image;
}

void SectionPanel::paint (juce::Graphics& g)
{
    const auto a = appearance();
    // Where the panel lies on whole device pixels at scale 1, as a look fade's steps are drawn
    // straight (elsewhere its pictures are resampled, texts included, and stay so).
    if (g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f && blendsFadeStep())
    {
        const auto& from = fade.from;
        const auto& to = fade.to;
        // The two plates blended pixel by pixel (alpha too, so the rounded edges come out as
        // the blended plate's), then drawn over what lies beneath once.
        const auto plateFrom = [&from] (juce::Graphics& l) { paintPlate (l, from); };
        const auto plateTo = [&to] (juce::Graphics& l) { paintPlate (l, to); };
        // The fade's finish switches half way: each of the two finishes keeps its pair.
        auto& pair = fadeCaches[fade.t < 0.5f ? 0 : 1];
        if (pair[0].update (g, a.width, a.height, from, plateFrom)
            && pair[1].update (g, a.width, a.height, to, plateTo))
        {
            const auto& imageFrom = pair[0].getImage();
            const auto& imageTo = pair[1].getImage();
            // Inside the plate's edge, where both ends are opaque, the blend is written
            // straight onto the target; the edge is blended in the panel's image and drawn
            // over what lies beneath.
            const auto interior = opaqueInteriorOf (from).getIntersection (opaqueInteriorOf (to));
            bool interiorDrawn = false;
            if (!interior.isEmpty())
            {
                juce::Graphics::ScopedSaveState saved (g);
                g.reduceClipRegion (interior);
                // Knobs that cover their bounds with their own step's blend, the plate beneath
                // included, take those pixels.
                for (const auto& item : items)
                    if (auto* knob = dynamic_cast<RotaryKnob*> (item.component);
                        knob != nullptr && knob->blendsFadeStepOver (*this))
                        g.excludeClipRegion (knob->getBounds());
                interiorDrawn = devicepixels::blendOnto (g, imageFrom, imageTo, fade.t, {});
            }
            juce::RectangleList<int> rest (imageFrom.getBounds());
            if (interiorDrawn)
                rest.subtract (interior);
            if (fadeBlend.getBounds() != imageFrom.getBounds()
                || fadeBlend.getFormat() != imageFrom.getFormat())
                fadeBlend = juce::Image (imageFrom.getFormat(), imageFrom.getWidth(), imageFrom.getHeight(),
                                         false, juce::SoftwareImageType());
            devicepixels::blend (imageFrom, imageTo, fade.t, fadeBlend, rest);
            juce::Graphics::ScopedSaveState saved (g);
            if (interiorDrawn)
                g.excludeClipRegion (interior);
            CachedLayer<Appearance>::drawImage (g, fadeBlend);
        }
        // The renderer covers a glyph's pixels differently for light and for dark text, so
        // the texts are drawn over the blend.
        paintTexts (g, a);
        return;
    }
    cache.draw (g, a.width, a.height, a, [&a] (juce::Graphics& layers) { paintLayers (layers, a); });
}

void SectionPanel::paintLayers (juce::Graphics& g, const Appearance& a)
{
    paintPlate (g, a);
    paintTexts (g, a);
}

void SectionPanel::paintPlate (juce::Graphics& g, const Appearance& a)
{
    namespace ja = mirrak::juce_adapter;
    const int w = a.width;
    const int h = a.height;

    ja::drawPanel (g, juce::Rectangle<int> (1, 1, std::max (0, w - 2), std::max (0, h - 2)).toFloat(),
                   juce::Colour (a.top), juce::Colour (a.bottom), a.finish);

    const juce::Colour accent (a.accent);
    g.setColour (accent.withAlpha (accentBarAlpha));
    g.fillRect (10, 10, 3, 15);

    if (w >= 21)
    {
        g.setColour (juce::Colour (grooveDark));
        g.fillRect (10, 46, w - 20, 1);
        g.setColour (juce::Colour (grooveLight));
        g.fillRect (10, 47, w - 20, 1);
    }

    if (a.legend && w >= 97)
    {
        g.setColour (accent.withAlpha (legendLineAlpha));
        g.fillRect (48, 314, w - 96, 1);
    }
}

std::array<juce::Rectangle<int>, 3> SectionPanel::textBoxes (const Appearance& a)
{
    return {clampedBounds (18, 8, a.width - 58, 20), clampedBounds (18, 27, a.width - 36, 14),
            a.legend ? clampedBounds (12, 285, a.width - 24, 18) : juce::Rectangle<int>()};
}

void SectionPanel::paintTexts (juce::Graphics& g, const Appearance& a)
{
    namespace ja = mirrak::juce_adapter;
    const juce::Colour textDark (a.textDark), textMid (a.textMid);
    const auto boxes = textBoxes (a);

    g.setColour (textDark);
    g.setFont (ja::boldFont (11.5f));
    g.drawText (a.title, boxes[0], juce::Justification::centredLeft, true);

    g.setColour (textMid);
    g.setFont (ja::plainFont (9.0f));
    g.drawText (a.subtitle, boxes[1], juce::Justification::centredLeft, true);

    if (a.legend)
    {
        g.setColour (textMid.withAlpha (legendTextAlpha));
        g.setFont (ja::plainFont (9.0f));
        g.drawText (legendText (a.title), boxes[2], juce::Justification::centred, true);
    }
}

void SectionPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    if (bypassKey != nullptr)
        bypassKey->setBounds (w - 36, 10, 24, 20);

    if (vertical)
    {
        int large = 0;
        int small = 0;
        for (const auto& item : items)
        {
            if (item.component == nullptr)
                continue;
            if (item.size >= largeSlotThreshold)
                item.component->setBounds (clampedBounds (12, columnLargeTop + columnLargePitch * large++,
                                                          w - 24, columnLargeHeight));
            else
                item.component->setBounds (clampedBounds (22, columnSmallTop + columnSmallPitch * small++,
                                                          w - 44, columnSmallHeight));
        }
        return;
    }

    int total = 0;
    for (const auto& item : items)
        total += item.size + rowGap;
    // Integer division truncates toward zero, also for a row wider than the panel.
    int x = (w - total + rowGap) / 2;
    for (const auto& item : items)
    {
        if (item.component != nullptr)
            item.component->setBounds (clampedBounds (x, rowTop, item.size, h - rowTop - rowBottomMargin));
        x += item.size + rowGap;
    }
}
