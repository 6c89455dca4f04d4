#pragma once

#include "editor/DeviceLayer.h"
#include "engine/dsp/AnalogEQ.h"

#include "mirrak/juce_adapter/SpectrumRenderer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

/** One draggable node of the EQ curve display: the parameters it moves, its colour and label. */
struct EQNodeInfo
{
    juce::String freqId;
    /** Empty when the band has no gain: the node then sits on the response curve. */
    juce::String gainId;
    /** Empty when the band has no Q: the node ignores the mouse wheel. */
    juce::String qId;
    juce::Colour colour;
    juce::String label;
};

/**
    Draws the combined magnitude response of the six EQ bands over a logarithmic frequency axis
    (20 Hz at the left edge of the plot, 30 kHz at the right) and +-24 dB, with one draggable node
    per band: a drag sets the band's frequency and gain from the pointer, the wheel steps its Q.

    Normal mode: rounded scope, grid, frequency labels, an optional analyser behind a filled curve.
    Overlay mode: no background, dashed level lines with labels, a shadowed curve, and mouse hits
    only near the nodes.

    The timer repaints only what changed since the last paint: the whole display when the
    published design or a node's parameter moved, only the plot when the analyser's drawn levels
    moved, nothing otherwise (a steady curve over a decayed analyser costs no paint).

    Message thread, except parameterChanged, which only posts a repaint. The equaliser is read
    through its published snapshot: one copy per paint and per findNearestNode, so a picture never
    mixes two designs. Above half the snapshot's rate there is no response: the curve, its fill and
    any gainless node beyond stop at the last pixel column below it.
*/
class EQDisplay : public juce::Component,
                  public juce::Timer,
                  private juce::AudioProcessorValueTreeState::Listener
{
public:
    EQDisplay (juce::AudioProcessorValueTreeState& apvts, dsp::AnalogEQ& eq);
    ~EQDisplay() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** Index of the node nearest to p within the hit radius (30 px, 18 in overlay mode; a node
        exactly that far is not found; of equal distances the lower index wins), or -1. */
    int findNearestNode (juce::Point<float> p) const;

    /** Draws the node dots and label pills, evaluating gainless nodes against a fresh copy of the
        published design. */
    void drawNodes (juce::Graphics& g, juce::Rectangle<float> area) const;

    /** The plot: inset by 6 with an 18 px label strip below in normal mode, the whole display in
        overlay mode. */
    juce::Rectangle<float> plotArea() const;

    /** Log frequency axis: 20 Hz at area.x, 30 kHz at area.right. */
    static float frequencyToX (double hz, juce::Rectangle<float> area) noexcept;
    static double xToFrequency (float x, juce::Rectangle<float> area) noexcept;
    /** Level axis: +24 dB at the top, -24 dB at the bottom; not clamped. */
    static float levelToY (float db, juce::Rectangle<float> area) noexcept;
    static float yToLevel (float y, juce::Rectangle<float> area) noexcept;

    /** 20 log10 (max (1e-10, |H (hz)|)) of the given design. */
    static float responseLevel (const dsp::EqSnapshot& design, double hz) noexcept;

    /** Number of curve columns (x = area.x + i, i from 0) whose frequency lies below half the
        design's rate, at most the columns up to area.right inclusive. */
    static int columnsBelowNyquist (const dsp::EqSnapshot& design, juce::Rectangle<float> area) noexcept;

    /** The open response curve of the design over area, one point per pixel column below
        half its rate. */
    static juce::Path curvePath (const dsp::EqSnapshot& design, juce::Rectangle<float> area);

    /** A node's position on area: x from its frequency, y from its gain, or for a gainless node
        from the design's level at its frequency (at the last column below half the rate when its
        frequency lies above it). */
    juce::Point<float> nodePosition (int index, const dsp::EqSnapshot& design,
                                     juce::Rectangle<float> area) const;

    /** The node table in drawing and hit-test order: LC, LOW, M1, M2, HI, HC. */
    static std::vector<EQNodeInfo> makeNodes();
    /** The ten parameters the display listens to: every frequency and every gain. */
    static const std::array<const char*, 10>& listenedParameterIds();

    /** Paints what lies under the display (in the display's coordinates, every pixel of it
        opaque), so that the display covers its area completely and is marked opaque; its picture
        is taken to depend on the palette. Set on the main display only, before it first paints. */
    std::function<void (juce::Graphics&)> paintBackdrop;

    /** Analyser drawn behind the curve (not owned); set on the main display only. */
    mirrak::juce_adapter::SpectrumRenderer* renderer = nullptr;
    bool overlayMode = false;
    /** Millisecond counter at the previous wheel event. */
    juce::uint32 lastWheelMs = 0;

    /** Number of paints so far. */
    int paintCount() const noexcept { return paints; }

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** The current plain values of the listened parameters, in listenedParameterIds() order. */
    std::array<float, 10> listenedValues() const;
    /** The analyser's columns reduced for a plot of the current width, as the drawn heights
        (fractions 0..1 of the plot, live then peak columns) in analyserShown. */
    void measureAnalyser (std::vector<float>& heights) const;

    juce::RangedAudioParameter* parameter (const juce::String& id) const;
    /** The parameter's current plain value, or fallback when the tree does not know it. */
    float plainValue (const juce::String& id, float fallback) const;
    /** Sets a parameter from a plain value through its own normalisable range, clamped to 0..1. */
    static void setPlain (juce::RangedAudioParameter* p, double plain);
    void drawNodes (juce::Graphics& g, juce::Rectangle<float> area, const dsp::EqSnapshot& design) const;
    void paintNormal (juce::Graphics& g, const dsp::EqSnapshot& design);
    /** The normal mode's background: rounded scope, outline, grid and frequency labels. */
    void paintScope (juce::Graphics& g, juce::Rectangle<float> area) const;
    void paintOverlay (juce::Graphics& g, const dsp::EqSnapshot& design);
    /** The curve, its fill or level lines, and the nodes over area: from the foreground layer
        when overMovingPixels (what lies beneath changes more often than they do), else straight. */
    void paintForeground (juce::Graphics& g, juce::Rectangle<float> area, const dsp::EqSnapshot& design,
                          bool overMovingPixels);
    void paintNormalCurve (juce::Graphics& g, juce::Rectangle<float> area,
                           const dsp::EqSnapshot& design) const;
    void paintOverlayCurve (juce::Graphics& g, juce::Rectangle<float> area,
                            const dsp::EqSnapshot& design) const;
    void endDragGesture();

    juce::AudioProcessorValueTreeState& apvts;
    dsp::AnalogEQ& eq;

public:
    std::vector<EQNodeInfo> nodes;
    /** Index of the node being dragged, -1 when none. */
    int dragNode = -1;
    /** Millisecond clock read at each wheel event; juce::Time::getMillisecondCounter unless a test
        replaces it. */
    std::function<juce::uint32()> clock;

private:
    /** The parameters whose change gesture a press on a node began (frequency, gain). */
    std::array<juce::RangedAudioParameter*, 2> gestureParams{};
    /** The listened parameters' values, in listenedParameterIds() order (null for an ID the
        tree lacks). */
    std::array<std::atomic<float>*, 10> listened{};
    /** Made on the message thread; copied by parameterChanged on any thread. */
    juce::Component::SafePointer<EQDisplay> safeThis;

    /** What the last paint showed: the design, the listened parameters, the analyser settings
        and drawn heights. */
    struct Shown
    {
        bool valid = false;
        dsp::EqSnapshot design;
        std::array<float, 10> parameters{};
        mirrak::juce_adapter::SpectrumSettings analyserSettings;
        std::vector<float> analyserHeights;
    };
    Shown shown;
    /** What the scope layer depends on: the size, the five colours it is drawn in and the
        palette (which the backdrop is drawn in). */
    struct ScopeKey
    {
        int width = 0, height = 0;
        std::array<juce::uint32, 5> colours{};
        std::array<juce::uint32, 12> palette{};
        bool operator== (const ScopeKey&) const = default;
    };
    DeviceLayer<ScopeKey> scopeLayer;
    /** What the foreground layer depends on: size, mode, the design and the node parameters,
        and the colours it is drawn in. */
    struct ForegroundKey
    {
        int width = 0, height = 0;
        bool overlay = false;
        dsp::EqSnapshot design;
        std::array<float, 10> parameters{};
        std::array<juce::uint32, 3> colours{};
        std::array<juce::uint32, 6> nodeColours{};
        bool operator== (const ForegroundKey&) const = default;
    };
    DeviceLayer<ForegroundKey> foreground;
    /** The plot's device pixels: the scope layer's, with the analyser drawn over them. */
    juce::Image plotImage;

    /** The analyser's heights as the timer measures them (kept to reuse its storage). */
    std::vector<float> analyserNow;
    int paints = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQDisplay)
};
