#pragma once

#include "editor/CachedLayer.h"
#include "editor/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/**
    A faceplate panel of the console: title and subtitle at the top left, an accent bar, a groove
    under the header, an optional plate of its own (colours and finish) and an optional corner key
    at the top right. Its items are laid out either as a column (the band sections) or as a centred
    row. The panel owns none of its children; the editor and the look fade write the public members
    directly and repaint. Message thread only.
*/
class SectionPanel : public juce::Component
{
public:
    /** One laid-out child: in a row, size is the slot width; in a column, 70 or more marks a large
        slot (a knob), anything less a small slot (a key). */
    struct Item
    {
        juce::Component* component = nullptr;
        int size = 0;
    };

    explicit SectionPanel (const juce::String& title);
    ~SectionPanel() override;

    /** Appends the item, makes the component visible and a child of this panel. The next resized()
        lays it out. */
    void addItem (juce::Component& component, int size);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Number of times the panel's picture was redrawn rather than taken from its cache. */
    int layerRedraws() const noexcept { return cache.redrawCount(); }

    /** The column legend's text for a panel of this title. */
    static juce::String legendText (const juce::String& title);

    /** The finish code of the neon edge, which a fade draws straight rather than blended. */
    static constexpr int neonEdgeFinish = 6;

    // Column layout, in panel pixels: large slots (knobs) and small slots (keys).
    static constexpr int largeSlotThreshold = 70;
    static constexpr int columnLargeTop = 52, columnLargePitch = 100, columnLargeHeight = 98;
    static constexpr int columnSmallTop = 354, columnSmallPitch = 36, columnSmallHeight = 32;
    // Row layout: items at y 50, 6 pixels clear of the bottom, 12-pixel gaps.
    static constexpr int rowTop = 50, rowBottomMargin = 6, rowGap = 12;

    juce::String title;
    juce::String subtitle;
    juce::Colour accent = Theme::preampCol;
    juce::Colour plateTop{0x00000000};
    juce::Colour plateBottom{0x00000000};
    juce::Colour plateTextDark{0x00000000};
    juce::Colour plateTextMid{0x00000000};
    /** true: drawn with the four plate colours and plateFinish; false: with the Theme palette. */
    bool hasPlate = false;
    /** Finish code for the panel drawing when hasPlate. */
    int plateFinish = 0;
    /** The corner key; the panel only positions it. The editor adds it as a child. */
    juce::Component* bypassKey = nullptr;
    /** true: items in a column; false: a centred row. */
    bool vertical = false;
    juce::Array<Item> items;

    /** Everything the picture depends on, with the plate or palette already chosen. */
    struct Appearance
    {
        int width = 0, height = 0;
        juce::String title, subtitle;
        juce::uint32 accent = 0, top = 0, bottom = 0, textDark = 0, textMid = 0;
        int finish = 0;
        bool legend = false;
        bool operator== (const Appearance&) const = default;
    };

    /** The panel's current appearance. */
    Appearance appearance() const;

    /** The part of the panel its opaque plate covers completely (inside the plate's rounded
        edge and outline), in panel pixels; empty when the plate's colours are not opaque. */
    juce::Rectangle<int> opaqueInterior() const;
    /** As opaqueInterior, for a panel of appearance a. */
    static juce::Rectangle<int> opaqueInteriorOf (const Appearance& a);

    /** The appearance with these colours and finish in place of the current ones. */
    Appearance appearanceWith (juce::Colour accentColour, juce::Colour top, juce::Colour bottom,
                               juce::Colour textDark, juce::Colour textMid, int finish) const;

    /** A look fade's step: the panel's appearance at the fade's two ends (both with the step's
        finish) and the step's eased position. While `active` and the panel's appearance is the
        blend of the two ends at t (colour by colour, as the fade blends them), the panel draws the
        two ends' plates, each kept in a cache, blended at t, and its texts over them,
        instead of drawing the step's picture afresh: fills and gradients are linear in their
        colours. The look fade sets it. */
    struct Fade
    {
        Appearance from, to;
        float t = 0.0f;
        bool active = false;
    };
    Fade fade;

    /** Whether fade is active and the panel's appearance is its step's, so that a paint at pixel
        scale 1 blends the two ends' plates. */
    bool blendsFadeStep() const;

    /** The plate of the fade's end (0 from, 1 to) with the step's finish, as the panel's last paint
        at pixel scale 1 blended it; an invalid image when no such picture is kept. */
    juce::Image fadePlate (int end) const;

    /** The plate: panel, accent bar, groove, legend line (no texts). */
    static void paintPlate (juce::Graphics& g, const Appearance& a);
    /** The boxes the texts of a panel of appearance a are drawn in: title, subtitle and legend
        (empty without one). */
    static std::array<juce::Rectangle<int>, 3> textBoxes (const Appearance& a);

private:
    static void paintLayers (juce::Graphics& g, const Appearance& a);
    /** Title, subtitle and legend. */
    static void paintTexts (juce::Graphics& g, const Appearance& a);

    CachedLayer<Appearance> cache;
    /** A fade's two plates with the first half's finish, and with the second half's. */
    std::array<std::array<CachedLayer<Appearance>, 2>, 2> fadeCaches;
    /** The two plates of a fade step blended. */
    juce::Image fadeBlend;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionPanel)
};
