/*
 * Draws and steps a single key whose three states are held entirely in two bool parameters. The
 * constructor looks both up once and listens to them; a click only writes the parameters. Each
 * change comes back through parameterChanged, which queues an async update, and the repaint reads
 * the state afresh through mode(). Host automation and clicks therefore reach the screen by the
 * same path. The parameter tree must outlive the key, because the destructor unregisters from it.
 */
#include "editor/PreampModeKey.h"

#include "editor/Theme.h"

#include "mirrak/juce_adapter/JuceCompat.h"
#include "mirrak/juce_adapter/Panels.h"

#include "engine/ParameterIds.h"

#include <algorithm>
#include <cmath>

namespace
{
// The cast gives null both for an unknown id and for a parameter of another type, so callers must
// check the pointer.
juce::AudioParameterBool* findBool (juce::AudioProcessorValueTreeState& apvts, const char* id)
{
    return dynamic_cast<juce::AudioParameterBool*> (apvts.getParameter (id));
}

/** A bool parameter is on from 0.5. */
bool switchedOn (const juce::AudioParameterBool& p)
{
    return p.get();
}

/** Writes the state inside a change gesture, only when it differs from the current one. */
void write (juce::AudioParameterBool& p, bool on)
{
    // Leaving here keeps an unchanged value from opening an empty gesture, which a host may take
    // for an edit.
    if (switchedOn (p) == on)
        return;
    p.beginChangeGesture();
    p.setValueNotifyingHost (on ? 1.0f : 0.0f);
    p.endChangeGesture();
}

/** Black on a light key, white on a dark one: perceived brightness
    sqrt (0.241 r^2 + 0.691 g^2 + 0.068 b^2) of the colour halfway from top to bottom, above 0.55. */
juce::Colour textColourFor (juce::Colour top, juce::Colour bottom)
{
    const auto mid = top.interpolatedWith (bottom, 0.5f);
    const float r = mid.getFloatRed(), g = mid.getFloatGreen(), b = mid.getFloatBlue();
    // The weights add up to 1, so a grey's brightness equals its level: 0.5 gets white text, 0.6
    // black.
    const float brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    return juce::Colour (brightness > 0.55f ? 0xff000000u : 0xffffffffu);
}
} // namespace

PreampModeKey::PreampModeKey (juce::AudioProcessorValueTreeState& tree)
    : juce::Button ("CIRCUIT")
    , apvts (tree)
    , circuitParam (findBool (tree, paramIds::preampCircuit))
    , hqParam (findBool (tree, paramIds::preampHQ))
    , accent (Theme::preampCol)
{
    apvts.addParameterListener (paramIds::preampCircuit, this);
    apvts.addParameterListener (paramIds::preampHQ, this);
    setTooltip (
        "Preamp model - click to step: CIRCUIT unlit = light static model; CIRCUIT = reduced circuit model "
        "(light, fine at 1x); CIRCUIT HQ = full component-level solver (2x or more oversampling).");
}

PreampModeKey::~PreampModeKey()
{
    cancelPendingUpdate();
    apvts.removeParameterListener (paramIds::preampCircuit, this);
    apvts.removeParameterListener (paramIds::preampHQ, this);
}

int PreampModeKey::mode() const
{
    if (circuitParam == nullptr || !switchedOn (*circuitParam))
        return 0;
    return hqParam != nullptr && switchedOn (*hqParam) ? 2 : 1;
}

void PreampModeKey::clicked()
{
    if (circuitParam == nullptr || hqParam == nullptr)
        return;
    const bool circuit = switchedOn (*circuitParam), hq = switchedOn (*hqParam);
    if (circuit && hq)
    {
        write (*circuitParam, false);
    }
    else if (circuit)
    {
        write (*hqParam, true);
    }
    else
    {
        // Stepping from both on to unlit clears only the circuit parameter, so HQ may still be set
        // here. It has to be cleared first: switching the circuit on before that would pass
        // through mode 2 on the way to mode 1.
        write (*hqParam, false);
        write (*circuitParam, true);
    }
}

void PreampModeKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const float keyHeight = std::min (30.0f, h);
    // The cap is centred vertically: a height of 40 gives a 30 px cap at y = 5. The width stops at
    // 0 on a button narrower than its 4 px of margins.
    const juce::Rectangle<float> area (2.0f, (h - keyHeight) * 0.5f, std::max (0.0f, w - 4.0f), keyHeight);

    const int m = mode();
    juce::Colour top, bottom;
    if (m > 0)
    {
        const auto base = active ? accent : Theme::buttonInactiveTop;
        top = base.brighter (0.18f);
        bottom = base.darker (0.22f);
    }
    else
    {
        top = active ? Theme::buttonTop : Theme::buttonInactiveTop;
        bottom = active ? Theme::buttonBottom : Theme::buttonInactiveBottom;
    }
    if (down)
    {
        top = top.darker (0.06f);
        bottom = bottom.darker (0.06f);
    }

    mirrak::juce_adapter::drawKey (g, area, top, down);

    // The cast selects the 0 to 255 overload of withAlpha; a plain int would be ambiguous with the
    // 0 to 1 float one.
    g.setColour (Theme::buttonOutline.withAlpha (static_cast<juce::uint8> (0x99)));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    if (m == 0 && highlighted)
    {
        g.setColour (juce::Colour (0x12ffffffu));
        g.fillRoundedRectangle (area, 4.0f);
    }

    g.setColour (textColourFor (top, bottom));
    g.setFont (mirrak::juce_adapter::boldFont (9.5f));
    g.drawText (m == 2 ? "CIRCUIT HQ" : "CIRCUIT", area, juce::Justification::centred, true);
}

void PreampModeKey::parameterChanged (const juce::String&, float)
{
    triggerAsyncUpdate();
}

void PreampModeKey::handleAsyncUpdate()
{
    repaint();
}
