#include "editor/BypassButton.h"

#include "mirrak/juce_adapter/JuceCompat.h"

#include <algorithm>

namespace
{
constexpr juce::uint32 recessColour = 0xff0e1112;
constexpr juce::uint32 shadowColour = 0xff060808;
constexpr juce::uint32 capTopLeft = 0xffdfe2d0;
constexpr juce::uint32 capBottomRight = 0xff9da79e;
constexpr juce::uint32 ledOffColour = 0xff3a423d;
constexpr juce::uint8 glowAlpha = 0x59;
constexpr juce::uint32 letterColour = 0xff26312e;
constexpr juce::uint32 highlightLine = 0x55ffffff;
constexpr juce::uint32 hoverLayer = 0x12ffffff;
} // namespace

BypassButton::BypassButton (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramID,
                            juce::Colour accentColour)
    : juce::Button (paramID)
    , accent (accentColour)
{
    setClickingTogglesState (true);
    setTooltip ("Bypass band");
    attachment =
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (apvts, paramID, *this);
}

BypassButton::~BypassButton()
{
    attachment.reset();
}

void BypassButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const float cw = std::max (0.0f, w - 4.0f), ch = std::max (0.0f, h - 4.0f);
    const float y0 = down ? 3.0f : 2.0f;

    g.setColour (juce::Colour (recessColour));
    g.fillRoundedRectangle ({0.5f, 0.5f, std::max (0.0f, cw + 3.0f), std::max (0.0f, ch + 3.0f)}, 3.0f);
    g.setColour (juce::Colour (shadowColour));
    g.fillRoundedRectangle ({2.0f, y0 + 1.5f, cw, ch}, 2.0f);

    const juce::Rectangle<float> cap (2.0f, y0, cw, ch);
    g.setGradientFill (juce::ColourGradient (juce::Colour (capTopLeft), cap.getTopLeft(),
                                             juce::Colour (capBottomRight), cap.getBottomRight(), false));
    g.fillRoundedRectangle (cap, 2.0f);

    // LED strip across 72 % of the cap, 16 % of its height but at least 2.5 px.
    const juce::Rectangle<float> led (2.0f + 0.14f * cw, y0 + 2.0f, std::max (0.0f, 0.72f * cw),
                                      std::min (ch, std::max (2.5f, 0.16f * ch)));
    if (getToggleState())
    {
        g.setColour (accent.withAlpha (glowAlpha));
        g.fillRoundedRectangle (led.expanded (2.0f), 3.0f);
        g.setColour (accent);
    }
    else
    {
        g.setColour (juce::Colour (ledOffColour));
    }
    g.fillRoundedRectangle (led, 1.5f);

    g.setColour (juce::Colour (letterColour));
    g.setFont (mirrak::juce_adapter::boldFont (0.42f * ch));
    const float letterTop = led.getBottom();
    g.drawText ("B",
                juce::Rectangle<float> (2.0f, letterTop, cw, std::max (0.0f, cap.getBottom() - letterTop)),
                juce::Justification::centred, true);

    if (cw > 4.0f)
    {
        g.setColour (juce::Colour (highlightLine));
        g.fillRect (juce::Rectangle<float> (4.0f, std::floor (y0 + 1.0f), cw - 4.0f, 1.0f));
    }

    if (highlighted)
    {
        g.setColour (juce::Colour (hoverLayer));
        g.fillRoundedRectangle ({2.0f, 2.0f, cw, ch}, 2.0f);
    }
}
