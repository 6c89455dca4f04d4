#include "editor/RotaryKnob.h"

#include "editor/SectionPanel.h"
#include "editor/Theme.h"
#include "editor/Visibility.h"

#include "mirrak/juce_adapter/Colour.h"
#include "mirrak/juce_adapter/JuceCompat.h"
#include "mirrak/juce_adapter/KnobDispatch.h"
#include "mirrak/knobs/KnobContext.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace
{
// Cap colour of an inactive knob, and the readout box colours.
constexpr juce::uint32 inactiveFace = 0xff697170;
constexpr juce::uint32 readoutFill = 0xff20292c;
constexpr juce::uint32 readoutOutline = 0xff465255;

// Strip heights of the layout, the readout box and the width from which end values show.
constexpr int captionStrip = 14;
constexpr int readoutStrip = 18;
constexpr float readoutBoxW = 68.0f, readoutBoxH = 15.0f;
constexpr int endValuesMinWidth = 110;

/** v in fixed notation with the given decimals, as a classic-locale stream writes it. */
juce::String fixed (float v, int decimals)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out << std::fixed << std::setprecision (decimals) << static_cast<double> (v);
    return juce::String (out.str());
}

juce::String hexRgb (juce::Colour c)
{
    return "#"
           + juce::String::toHexString (static_cast<int> (c.getARGB() & 0xffffffu))
                 .paddedLeft ('0', 6)
                 .toUpperCase();
}
} // namespace

RotaryKnob::RotaryKnob (const juce::String& captionText, KnobValueType type, juce::Colour accent)
    : valueType (type)
{
    design.style = "console";
    design.width = 70.0f;
    design.height = 76.0f;
    design.fontSize = 10.0f;
    design.marks = "auto";

    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // JUCE angles run clockwise from twelve o'clock: 216 to 504 degrees, the face's +-0.8 pi.
    setRotaryParameters (1.2f * juce::MathConstants<float>::pi, 2.8f * juce::MathConstants<float>::pi, true);
    setPopupDisplayEnabled (false, false, nullptr);

    caption.setText (captionText, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setFont (mirrak::juce_adapter::boldFont (9.5f));
    caption.setColour (juce::Label::textColourId, Theme::textDark);
    caption.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (caption);

    design.label = captionText.toStdString();
    setAccent (accent);
    design.style = "console";

    // A drag over 180 pixels covers the whole range.
    setMouseDragSensitivity (180);
    setScrollWheelEnabled (false);

    // Every change of the value (with or without a notification) restarts the glide.
    getValueObject().addListener (&glideStart);
    startTimerHz (60);
}

RotaryKnob::~RotaryKnob()
{
    getValueObject().removeListener (&glideStart);
}

void RotaryKnob::applyDesign (const mirrak::Item& row)
{
    design = row;
    caption.setText (juce::String::fromUTF8 (design.label.c_str()), juce::dontSendNotification);
    caption.setFont (mirrak::juce_adapter::boldFont (design.fontSize));
    repaint();
}

juce::Colour RotaryKnob::getAccent() const
{
    const auto text = juce::String::fromUTF8 (design.colour.c_str());
    return juce::Colour::fromString ("ff" + text.substring (1));
}

void RotaryKnob::setAccent (juce::Colour c)
{
    design.colour = hexRgb (c).toStdString();
}

juce::String RotaryKnob::formatValue (float v) const
{
    switch (valueType)
    {
        case KnobValueType::Frequency:
            if (v < 1000.0f)
                return juce::String (juce::roundToInt (v));
            return fixed (v / 1000.0f, 1) + "k";
        case KnobValueType::Gain:
            return (v > 0.01f ? "+" : "") + fixed (v, 1);
        case KnobValueType::Q:
            return fixed (v, 2);
    }
    return {};
}

void RotaryKnob::resized()
{
    const int w = getWidth(), h = getHeight();
    const int c = std::min (captionStrip, h);
    caption.setBounds (0, 0, w, c);
    const int rest = h - c;
    const int v = std::min (readoutStrip, rest);
    valueArea = {0, c + rest - v, w, v};
    knobArea = {1, c, std::max (0, w - 2), std::max (0, rest - v)};
}

void RotaryKnob::timerCallback()
{
    const double p = valueToProportionOfLength (getValue());
    const double d = shownPosition - p;
    const double w = shownVelocity;
    // At rest there is nothing to glide or snap (a face within the threshold of its value is shown
    // as at it): the timer stops until the value moves again.
    if (std::abs (d) < restThreshold && std::abs (w) < restThreshold)
    {
        stopTimer();
        return;
    }
    if (!faceIsShowing())
    {
        shownPosition = p;
        shownVelocity = 0.0;
        return;
    }

    // Exact step of x'' = -2 omega x' - omega^2 x over dt: with a = w + omega d,
    // x(dt) = (d + a dt) e^(-omega dt), x'(dt) = (w - omega a dt) e^(-omega dt).
    const double e = std::exp (-glideOmega * glideStep);
    const double a = w + glideOmega * d;
    shownPosition = p + (d + a * glideStep) * e;
    shownVelocity = (w - glideOmega * a * glideStep) * e;
    // Under an opaque page nothing of the face shows; closing the page repaints what it covered.
    if (!visibility::isCovered (*this))
        repaint();
}

void RotaryKnob::GlideStart::valueChanged (juce::Value&)
{
    if (!knob.isTimerRunning())
        knob.startTimerHz (60);
}

bool RotaryKnob::faceIsShowing() const
{
    return visibility::isShowing (*this);
}

juce::Colour RotaryKnob::panelColour() const
{
    if (const auto* panel = dynamic_cast<const SectionPanel*> (getParentComponent()))
        return panel->hasPlate ? panel->plateTop.interpolatedWith (panel->plateBottom, 0.5f)
                               : Theme::panelTop.interpolatedWith (Theme::panelBottom, 0.5f);
    return juce::Colour (0x00000000);
}

bool RotaryKnob::autoMarksAreDark (juce::Colour panel) noexcept
{
    if (panel.getAlpha() == 0)
        return false;
    const double r = panel.getRed() / 255.0, g = panel.getGreen() / 255.0, b = panel.getBlue() / 255.0;
    return std::sqrt (0.241 * r * r + 0.691 * g * g + 0.068 * b * b) > 0.55;
}

RotaryKnob::PictureKey RotaryKnob::pictureKey (const SectionPanel& panel) const
{
    PictureKey k;
    k.style = design.style;
    k.marks = design.marks;
    k.colour = mirrak::juce_adapter::colour (design.colour).getARGB();
    k.fontSize = design.fontSize;
    k.flat = mirrak::juce_adapter::useFlatKnobs;
    k.active = active;
    k.usePlateText = usePlateText;
    k.shownPosition = shownPosition;
    k.value = formatValue (static_cast<float> (getValue()));
    k.minimum = formatValue (static_cast<float> (getMinimum()));
    k.maximum = formatValue (static_cast<float> (getMaximum()));
    k.textColours = {plateText[1].getARGB(), Theme::textMid.getARGB(), Theme::knobText.getARGB(),
                     Theme::knobTextInactive.getARGB()};
    k.bounds = getBounds();
    k.panel = panel.appearance();
    return k;
}

void RotaryKnob::paint (juce::Graphics& g)
{
    // Over a section panel, the knob's picture together with the panel's pixels beneath it is
    // kept at device pixels, so a knob at rest (when something around it repaints, or in a full
    // repaint) costs a copy; elsewhere, or without device pixels, it is drawn straight.
    auto* panel = dynamic_cast<SectionPanel*> (getParentComponent());
    if (panel == nullptr || !devicepixels::deviceTransform (g))
    {
        paintKnob (g);
        return;
    }
    if (fade.active && paintFadeStep (g, *panel))
        return;
    picture.draw (
        g, getLocalBounds().toFloat(), pictureKey (*panel),
        [this, panel] (juce::Graphics& layer)
        {
            {
                juce::Graphics::ScopedSaveState saved (layer);
                layer.setOrigin (-getPosition());
                panel->paint (layer);
            }
            paintKnob (layer);
        },
        [this] (juce::Graphics& straight) { paintKnob (straight); });
}

bool RotaryKnob::blendsFadeStepOver (const SectionPanel& panel)
{
    return fade.active && isVisible() && getAlpha() == 1.0f && !isTransformed()
           && getParentComponent() == &panel && fadePicturesReady (panel);
}

bool RotaryKnob::fadePicturesReady (const SectionPanel& panel)
{
    using mirrak::juce_adapter::colour;
    using mirrak::juce_adapter::resolveKnobStyle;
    if (getWidth() <= 0 || getHeight() <= 0
        || colour (design.colour) != fade.from.interpolatedWith (fade.to, fade.t))
        return false;
    // The toolkit's other faces stack faint layers of the accent, whose rounding in a blend of two
    // pictures reaches 3: while active (in their accent) they are drawn straight.
    if (active && resolveKnobStyle (juce::String::fromUTF8 (design.style.c_str())).id != 0)
        return false;
    // The panel's two end plates as it has just blended them, whose pixels under the knob are
    // opaque and free of its texts.
    const std::array<juce::Image, 2> plates{panel.fadePlate (0), panel.fadePlate (1)};
    if (!plates[0].isValid() || !plates[1].isValid())
        return false;
    const auto bounds = getBounds();
    const auto& ends = panel.fade;
    if (!SectionPanel::opaqueInteriorOf (ends.from)
             .getIntersection (SectionPanel::opaqueInteriorOf (ends.to))
             .contains (bounds))
        return false;
    for (const auto& box : SectionPanel::textBoxes (ends.from))
        if (box.intersects (bounds))
            return false;

    FadeKey key;
    key.style = design.style;
    key.from = fade.from.getARGB();
    key.to = fade.to.getARGB();
    key.flat = mirrak::juce_adapter::useFlatKnobs;
    key.active = active;
    key.darkMarks = darkMarksNow();
    key.shownPosition = shownPosition;
    key.bounds = bounds;
    key.panelFrom = ends.from;
    key.panelTo = ends.to;
    // Four pairs are kept, the most recently used first: a fade's finish switches half way, and
    // the "auto" marks may turn.
    const auto found = std::find_if (fadePairs.begin(), fadePairs.end(),
                                     [&key] (const FadePair& p) { return p.valid && p.key == key; });
    // The pair found, else the least recently used one, moves to the front.
    std::rotate (fadePairs.begin(), found != fadePairs.end() ? found : fadePairs.end() - 1,
                 found != fadePairs.end() ? found + 1 : fadePairs.end());
    auto& pair = fadePairs.front();
    if (found == fadePairs.end())
    {
        for (int end = 0; end < 2; ++end)
        {
            auto& endPicture = pair.pictures[static_cast<std::size_t> (end)];
            endPicture = juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), false,
                                      juce::SoftwareImageType());
            devicepixels::copyPixels (plates[static_cast<std::size_t> (end)], {}, endPicture,
                                      bounds.getPosition());
            juce::Graphics layer (endPicture);
            const auto accent = end == 0 ? fade.from : fade.to;
            paintFace (layer, active ? accent : juce::Colour (inactiveFace), key.darkMarks,
                       active ? faceBase : faceBase | faceCap | facePointer);
        }
        pair.key = key;
        pair.valid = true;
        ++fadeRedraws;
    }
    return true;
}

bool RotaryKnob::paintFadeStep (juce::Graphics& g, const SectionPanel& panel)
{
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f || !fadePicturesReady (panel)
        || !devicepixels::blendOnto (g, fadePairs[0].pictures[0], fadePairs[0].pictures[1], fade.t, {}))
        return false;
    // The cap and pointer over the blend, straight: the cap's colour changes at every step.
    if (active)
    {
        const auto [centre, r, angle] = faceGeometry();
        const auto dispatch =
            mirrak::juce_adapter::resolveKnobStyle (juce::String::fromUTF8 (design.style.c_str()));
        drawConsoleLayers (
            {&g, centre, r, angle, mirrak::juce_adapter::colour (design.colour), fadePairs[0].key.darkMarks},
            true, dispatch.flat, faceCap | facePointer);
    }
    // The renderer covers a glyph's pixels differently for light and for dark text, so the texts
    // are drawn over the blend.
    paintTexts (g);
    return true;
}

RotaryKnob::FaceGeometry RotaryKnob::faceGeometry() const
{
    const auto area = knobArea.toFloat();
    FaceGeometry f;
    f.radius = std::min (area.getWidth(), area.getHeight()) / 2.0f;
    f.centre = {area.getX() + area.getWidth() / 2.0f, area.getY() + area.getHeight() / 2.0f};
    f.angle = static_cast<float> ((shownPosition * 1.6 - 0.8) * juce::MathConstants<double>::pi);
    return f;
}

bool RotaryKnob::darkMarksNow() const
{
    if (design.marks == "dark")
        return true;
    if (design.marks == "light")
        return false;
    return autoMarksAreDark (panelColour());
}

void RotaryKnob::paintKnob (juce::Graphics& g)
{
    const juce::Colour face =
        active ? mirrak::juce_adapter::colour (design.colour) : juce::Colour (inactiveFace);
    paintFace (g, face, darkMarksNow());
    paintTexts (g);
}

void RotaryKnob::paintFace (juce::Graphics& g, juce::Colour face, bool darkMarks, int consoleLayers,
                            bool readoutBox)
{
    using namespace mirrak::juce_adapter;

    const auto dispatch = resolveKnobStyle (juce::String::fromUTF8 (design.style.c_str()));
    const auto [centre, r, angle] = faceGeometry();

    if (dispatch.id == 0)
    {
        paintConsoleFace (g, knobs::Ctx{&g, centre, r, angle, face, darkMarks}, dispatch.flat, consoleLayers);
    }
    else
    {
        if (!active)
            g.beginTransparencyLayer (0.55f);
        const auto index = static_cast<std::size_t> (dispatch.id);
        if (dispatch.flat)
            knobs_flat::drawers[index](knobs_flat::Ctx{&g, centre, r, angle, face, darkMarks});
        else
            knobs::drawers[index](knobs::Ctx{&g, centre, r, angle, face, darkMarks});
        if (!active)
            g.endTransparencyLayer();
    }

    // The readout box lies below the face, clear of the end values.
    if (!readoutBox)
        return;
    const auto va = valueArea.toFloat();
    const juce::Rectangle<float> box (va.getX() + (va.getWidth() - readoutBoxW) / 2.0f,
                                      va.getY() + (va.getHeight() - readoutBoxH) / 2.0f, readoutBoxW,
                                      readoutBoxH);
    g.setColour (juce::Colour (readoutFill));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (juce::Colour (readoutOutline));
    g.drawRoundedRectangle (box, 2.0f, 0.6f);
}

void RotaryKnob::paintTexts (juce::Graphics& g)
{
    using namespace mirrak::juce_adapter;
    if (getWidth() >= endValuesMinWidth)
    {
        const auto geometry = faceGeometry();
        g.setColour (usePlateText ? plateText[1] : Theme::textMid);
        g.setFont (plainFont (8.0f));
        const int y = juce::roundToInt (geometry.centre.y + geometry.radius - 13.0f);
        g.drawText (formatValue (static_cast<float> (getMinimum())), juce::Rectangle<int> (6, y, 35, 12),
                    juce::Justification::centred, true);
        g.drawText (formatValue (static_cast<float> (getMaximum())),
                    juce::Rectangle<int> (getWidth() - 41, y, 35, 12), juce::Justification::centred, true);
    }
    g.setColour (active ? Theme::knobText : Theme::knobTextInactive);
    g.setFont (boldFont (design.fontSize));
    g.drawText (formatValue (static_cast<float> (getValue())), valueArea, juce::Justification::centred, true);
}

void RotaryKnob::paintConsoleFace (juce::Graphics& g, const mirrak::juce_adapter::knobs::Ctx& ctx, bool flat,
                                   int layers)
{
    // The layers are cached only where an image drawn at whole-pixel offsets reproduces them.
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f || !(ctx.radius > 0.0f))
    {
        drawConsoleLayers (ctx, active, flat, layers);
        return;
    }

    // The face square grown by the largest shadow reach (4.8 + 0.08 a around the skirt, 3.5 + 3
    // below the flat body), in whole pixels.
    const auto box = juce::Rectangle<float> (ctx.centre.x - ctx.radius, ctx.centre.y - ctx.radius,
                                             2.0f * ctx.radius, 2.0f * ctx.radius)
                         .expanded (8.0f)
                         .getSmallestIntegerContainer();
    auto layer = [&] (FaceLayerCache& cache, int cachedLayers, bool usesAngle, bool usesColour)
    {
        const bool fresh = cache.image.isValid() && cache.box == box && cache.centre == ctx.centre
                           && cache.radius == ctx.radius && cache.flat == flat && cache.active == active
                           && cache.darkMarks == ctx.darkMarks && (!usesAngle || cache.angle == ctx.angle)
                           && (!usesColour || cache.colour == ctx.colour);
        if (!fresh)
        {
            if (cache.image.getWidth() != box.getWidth() || cache.image.getHeight() != box.getHeight())
                cache.image = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true,
                                           juce::SoftwareImageType());
            else
                cache.image.clear (cache.image.getBounds());
            juce::Graphics cacheGraphics (cache.image);
            auto local = ctx;
            local.g = &cacheGraphics;
            local.centre -= box.getPosition().toFloat();
            drawConsoleLayers (local, active, flat, cachedLayers);
            cache.box = box;
            cache.centre = ctx.centre;
            cache.radius = ctx.radius;
            cache.angle = ctx.angle;
            cache.colour = ctx.colour;
            cache.active = active;
            cache.darkMarks = ctx.darkMarks;
            cache.flat = flat;
        }
        g.drawImageAt (cache.image, box.getX(), box.getY());
    };
    if ((layers & faceBase) != 0)
        layer (faceBaseCache, faceBase, true, false);
    if ((layers & faceCap) != 0)
        layer (faceCapCache, faceCap, false, true);
    if ((layers & facePointer) != 0)
        drawConsoleLayers (ctx, active, flat, facePointer);
}
