#pragma once

#include "editor/BypassButton.h"
#include "editor/CycleButton.h"
#include "editor/EQDisplay.h"
#include "editor/HarmonicsPanel.h"
#include "editor/LookLogic.h"
#include "editor/LookTriggers.h"
#include "editor/MeterPanel.h"
#include "editor/PreampModeKey.h"
#include "editor/RotaryKnob.h"
#include "editor/SectionPanel.h"
#include "editor/SpectrumOverlay.h"
#include "editor/Theme.h"
#include "editor/VerticalPair.h"
#include "editor/X11EventWake.h"
#include "editor/X11WindowSizeSync.h"

#include "engine/CorvaneProcessor.h"

#include "mirrak/EmbeddedTables.h"
#include "mirrak/Item.h"
#include "mirrak/LookTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/**
    The plug-in's editor: a fixed 1180 x 880 console canvas scaled uniformly into the window, its
    faceplate frame, and the widgets bound to the processor's parameters. Lives on the message
    thread; parameter callbacks may arrive on any thread and are posted to the message thread.
    Preferences are root properties of the processor's state tree.
*/
class CorvaneEditor : public juce::AudioProcessorEditor,
                      private juce::AudioProcessorValueTreeState::Listener,
                      private juce::ValueTree::Listener,
                      private juce::ComponentListener,
                      private juce::Timer
{
public:
    explicit CorvaneEditor (CorvaneProcessor& p);
    ~CorvaneEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void parentHierarchyChanged() override;

    /**
        The editor size for a window whose room for the editor (the display's user area less the
        window's title bar and frame) is `room`: `size` itself when it fits; otherwise the largest
        size at the canvas ratio that fits, kept within the resize limits (the smallest size when
        even that does not fit).
    */
    static juce::Point<int> sizeFitting (juce::Point<int> size, juce::Point<int> room) noexcept;

    /** Where a window and its editor go on a display. */
    struct WindowFit
    {
        juce::Point<int> editorSize;
        juce::Point<int> windowPosition; ///< the window's top-left corner, frame included
    };

    /**
        Fits a window (its screen bounds, frame included, around an editor of editorSize) to the
        user area of a display: the editor takes sizeFitting (chosenSize, the area less what the
        window adds around the editor). A window of that size that fits the area lies wholly
        inside it, moved as little as it can; one that does not (not even the smallest editor
        fits) sits at the area's top-left corner, so that its title bar is on the display and
        what does not fit is cut at the bottom and right.
    */
    static WindowFit fitWindow (juce::Rectangle<int> window, juce::Point<int> editorSize,
                                juce::Point<int> chosenSize, juce::Rectangle<int> userArea) noexcept;

    /** The RATE key's text: the effective oversampling factor followed by "x", with "*" when it
        differs from the factor chosen by "oversampleMode". */
    juce::String oversampleDisplayText() const;

    /** The preference keys the embedded settings table may supply, in fill order. */
    static const juce::StringArray& settingKeys();

    /** The uniform, centred canvas transform for an editor of w x h pixels. */
    static juce::AffineTransform canvasTransform (float w, float h) noexcept;

    /** Canvas size in design units. */
    static constexpr int canvasWidth = 1180;
    static constexpr int canvasHeight = 880;
    /** Size limits and default size in window pixels. */
    static constexpr int minWidth = 826, minHeight = 616, maxWidth = 1770, maxHeight = 1320;
    static constexpr int defaultWidth = 1062, defaultHeight = 792;

    /** The parameters whose changes re-apply the look, in registration order. */
    static const std::array<const char*, 14>& lookParameterIds();

    /** One tick of the editor timer (10 Hz, 60 Hz while a look fades): advances a running fade by
        1/15 and shows its eased position; the tick that reaches 1 returns the timer to 10 Hz. */
    void timerCallback() override;

    /** The editor timer's current interval in milliseconds (100 idle, 16 while a look fades). */
    int timerIntervalMs() const noexcept { return getTimerInterval(); }

    //==============================================================================
    // Looks

    /** One section tied to its look trigger: the choice parameter whose current choice selects the
        section's looks row. */
    struct Rule
    {
        const char* parameter = nullptr;
        std::vector<RotaryKnob*> knobs;
        SectionPanel* panel = nullptr;
        BypassButton* bypass = nullptr;
        std::vector<CycleButton*> keys;
        /** Each knob's design accent as it stood when the editor was built, in knob order. */
        std::vector<juce::Colour> defaultColours;
        /** The knob style of the section's current looks row; empty without a row or style. */
        std::string lookStyle;
    };

    /** One knob's accent before and after the running fade. */
    struct KnobFade
    {
        RotaryKnob* knob = nullptr;
        juce::Colour from, to;
    };

    /** One section's accent and plate before and after the running fade. */
    struct PanelFade
    {
        Rule* rule = nullptr;
        juce::Colour accentFrom, accentTo;
        bool plateFrom = false, plateTo = false;
        LookLogic::PlateColours plateColoursFrom{}, plateColoursTo{};
        int finishFrom = 0, finishTo = 0;
    };

    /** A knob with the style its design row gave it. */
    struct KnobEntry
    {
        RotaryKnob* knob = nullptr;
        std::string designStyle;
    };

    /**
        Computes the target look from the looks table, the trigger choices and the "lookTrigger",
        "lookFaceplate", "lookPlate" and "knobStyle" preferences; starts a fade of 15 ticks at 60 Hz
        from what is shown now (fade true) or shows the target at once (fade false, timer at 10 Hz).
    */
    void applyLook (bool fade);

    /** Shows the look at eased position t in [0, 1] (0 the colours before, 1 the target). */
    void stepLook (float t);

    /** Gives every knob its style: "knobStyle", else its section's look style, else its design style. */
    void refreshKnobStyles();

    /** Sets the active flags of the section widgets from the bypass parameters (and the mid Q knobs
        from the mid types); touches only widgets whose flag changes. */
    void refreshBypassStates();

    /** The looks table: the built-in rows, then the embedded looks text and the "lookTable"
        preference merged in at construction. */
    mirrak::LookTable lookTable{LookTriggers::rows()};
    /** The design text the constructor binds to the knobs: the embedded design table. A test may
        point it at another text while it builds an editor. */
    static inline std::string_view designText = mirrak::embedded::designText;

    /** The message of the exception that leaves the constructor when a design row found for a
        knob names another parameter than the knob's. */
    static constexpr const char* designMismatchMessage = "Embedded design binding mismatch";

    CorvaneProcessor& processorRef;
    juce::Component canvas;
    /** The editor's analyser, drawn behind the main EQ curve. */
    std::unique_ptr<mirrak::juce_adapter::SpectrumRenderer> spectrumRenderer;
    /** The full-window spectrum page, a hidden child of the canvas until SPECTRUM is pressed. */
    std::unique_ptr<SpectrumOverlay> spectrumOverlay;
    juce::TextButton spectrumButton{"SPECTRUM"};
    /** The main EQ curve display. */
    std::unique_ptr<EQDisplay> eqDisplay;
    /** The overlay-mode EQ curve display, a child of the spectrum page. */
    std::unique_ptr<EQDisplay> overlayEqDisplay;

private:
    juce::AudioProcessorValueTreeState& tree() const { return processorRef.apvts; }

public:
    // Section widgets: per section its knobs, keys and bypass key (PREAMP: keys before the knob).
    RotaryKnob lcFreqKnob{"FREQ", KnobValueType::Frequency, Theme::lowCutCol};
    RotaryKnob lcQKnob{"Q", KnobValueType::Q, Theme::lowCutCol};
    CycleButton lcSlopeKey{tree(), "lcSlope", "SLOPE"};
    CycleButton lcModeKey{tree(), "lcMode", "M/S"};
    BypassButton lcBypassButton{tree(), "lcBypass", Theme::lowCutCol};

    RotaryKnob hcFreqKnob{"FREQ", KnobValueType::Frequency, Theme::highCutCol};
    RotaryKnob hcQKnob{"Q", KnobValueType::Q, Theme::highCutCol};
    CycleButton hcSlopeKey{tree(), "hcSlope", "SLOPE"};
    CycleButton hcModeKey{tree(), "hcMode", "M/S"};
    BypassButton hcBypassButton{tree(), "hcBypass", Theme::highCutCol};

    RotaryKnob lowFreqKnob{"FREQ", KnobValueType::Frequency, Theme::lowBandCol};
    RotaryKnob lowGainKnob{"GAIN", KnobValueType::Gain, Theme::lowBandCol};
    CycleButton lowTypeKey{tree(), "lowType", "TYPE"};
    CycleButton lowModeKey{tree(), "lowMode", "M/S"};
    BypassButton lowBypassButton{tree(), "lowBypass", Theme::lowBandCol};

    RotaryKnob mid1GainKnob{"GAIN", KnobValueType::Gain, Theme::mid1Col};
    RotaryKnob mid1FreqKnob{"FREQ", KnobValueType::Frequency, Theme::mid1Col};
    RotaryKnob mid1QKnob{"Q", KnobValueType::Q, Theme::mid1Col};
    CycleButton mid1TypeKey{tree(), "mid1Type", "TYPE"};
    CycleButton mid1ModeKey{tree(), "mid1Mode", "M/S"};
    BypassButton mid1BypassButton{tree(), "mid1Bypass", Theme::mid1Col};

    RotaryKnob mid2GainKnob{"GAIN", KnobValueType::Gain, Theme::mid2Col};
    RotaryKnob mid2FreqKnob{"FREQ", KnobValueType::Frequency, Theme::mid2Col};
    RotaryKnob mid2QKnob{"Q", KnobValueType::Q, Theme::mid2Col};
    CycleButton mid2TypeKey{tree(), "mid2Type", "TYPE"};
    CycleButton mid2ModeKey{tree(), "mid2Mode", "M/S"};
    BypassButton mid2BypassButton{tree(), "mid2Bypass", Theme::mid2Col};

    RotaryKnob highFreqKnob{"FREQ", KnobValueType::Frequency, Theme::highBandCol};
    RotaryKnob highGainKnob{"GAIN", KnobValueType::Gain, Theme::highBandCol};
    CycleButton highTypeKey{tree(), "highType", "TYPE"};
    CycleButton highModeKey{tree(), "highMode", "M/S"};
    BypassButton highBypassButton{tree(), "highBypass", Theme::highBandCol};

    CycleButton preampPadKey{tree(), "preampPad", "PAD"};
    CycleButton preampTypeKey{tree(), "preampType", "TYPE"};
    RotaryKnob preampGainKnob{"GAIN", KnobValueType::Gain, Theme::preampCol};
    BypassButton preampBypassButton{tree(), "preampBypass", Theme::preampCol};

    /** The "CIRCUIT" key of the PREAMP section, stacked under its TYPE key. */
    PreampModeKey preampModeKey{tree()};
    VerticalPair preampPair;
    HarmonicsPanel harmonicsPanel{tree()};
    MeterPanel meterPanel{processorRef};
    CycleButton rateKey{tree(), "oversampleMode", "RATE"};
    CycleButton filterKey{tree(), "oversampleFilter", "FILTER"};
    VerticalPair globalPair;
    // The look state.
    std::vector<KnobEntry> knobList;
    std::vector<CycleButton*> keyList;
    std::vector<Rule> rules;
    std::vector<KnobFade> knobFades;
    std::vector<PanelFade> panelFades;
    LookLogic::PaletteSnapshot paletteFrom, paletteTo;
    /** Linear fade position in [0, 1]; 1 while no fade runs. */
    float fadePosition = 1.0f;

    RotaryKnob outputKnob{"OUTPUT", KnobValueType::Gain, Theme::outputCol};

    SectionPanel lowCutPanel{"LOW CUT"};
    SectionPanel highCutPanel{"HIGH CUT"};
    SectionPanel lowBandPanel{"LOW BAND"};
    SectionPanel mid1Panel{"MID 1"};
    SectionPanel mid2Panel{"MID 2"};
    SectionPanel highBandPanel{"HIGH BAND"};
    SectionPanel preampPanel{"PREAMP"};
    SectionPanel globalPanel{"GLOBAL"};

    /** One per knob, in attachment order: lcFreq, lcQ, hcFreq, hcQ, lowFreq, lowGain, mid1Freq,
        mid1Gain, mid1Q, mid2Freq, mid2Gain, mid2Q, highFreq, highGain, preampGain, outputGain. */
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 16> knobAttachments;

    /** The parameter IDs of the sixteen knobs in attachment order. */
    static const std::array<const char*, 16>& knobParameterIds();
    /** The knob bound to a parameter ID of knobParameterIds(), or nullptr. */
    RotaryKnob* knobFor (const juce::String& parameterId);

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}
    /** The window holding the editor moved or changed size: fitToDisplay(). */
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    /** Gives the editor (and so its window) the size fitWindow() finds for the user area of the
        display the window is on, and places the window there: while the window is being set up
        (not yet visible), when it reaches a display it was not placed on, and when the fitting
        changed its size. A window the user moves otherwise stays where it is put. */
    void fitToDisplay();

    /** Writes the defaults of the embedded settings table for every preference the state lacks. */
    void fillMissingPreferences();
    /** Reads the display preferences: "glow" and "flatKnobs" into the toolkit's drawing switches,
     * "meterFace". */
    void readDisplaySwitches();
    /** The stored size, clamped into the resize limits. */
    juce::Point<int> storedSize() const;
    /** Writes chosenSize into the state. */
    void writeSize();
    /** The look set-up after the design rows are bound: knob and key lists, the seven rules with
        their default colours, the palette snapshots, the embedded looks text and the "lookTable"
        preference merged into the looks table. */
    void setUpLooks();
    /** Harmonics panel colours from the palette: row labels textMid, thumbs and title textDark. */
    void refreshHarmonicsColours();
    /** RATE key text and FILTER key active flag from the effective oversampling factor. */
    void refreshOversamplingKeys();
    /** Places the section widgets into their panels and pairs, with accents and subtitles. */
    void fillPanels();
    /** Applies the design row of the knob ID (if the text has one) to the knob and its bounds;
        throws std::runtime_error when that row names another parameter. */
    static void bindDesign (const std::vector<mirrak::Item>& rows, const juce::String& knobId,
                            RotaryKnob& knob);
    /** Reads designText (once more after a failed read) and binds the sixteen knobs. */
    void bindDesignRows();
    /** The processor's current device sample rate, for the spectrum renderers (message thread). */
    std::function<double()> sampleRateSource() const;
    /** Creates the editor's renderer from the "spectrum" preference, the main EQ display on it,
        the spectrum page with a copy of its settings and the overlay EQ display. */
    void createDisplays();
    /** Shows the spectrum page (to the front, focused) when hidden, hides it when shown. */
    void toggleSpectrumPage();
    void registerParameterListeners();
    void removeParameterListeners();
    /** Paints the faceplate frame (everything under the children) into g, its texts or not. */
    void paintFrame (juce::Graphics& g, bool withTexts = true) const;
    /** The window pixels (scale 1) that an opaque child of the canvas or a section plate covers
        completely: the editor's frame need not be painted there. Without frame users: of the EQ
        display and the level panel, which draw the frame's pixels under their corners, only the
        part 8 pixels inside their edges. */
    juce::RectangleList<int> coveredPixels (bool withFrameUsers) const;
    /** The whole pixels that lie inside r. */
    static juce::Rectangle<int> wholePixelsInside (juce::Rectangle<float> r);
    /** The title bar on the canvas: one colour, drawn over the face. */
    static inline const juce::Rectangle<int> titleBarArea{30, 12, 1120, 50};
    /** Paints the frame under a child of the canvas into g, in the child's coordinates. */
    void paintFrameUnder (juce::Graphics& g, const juce::Component& child);
    /** Paints the frame's part on the canvas (all but the window fill) into g in canvas units. */
    void paintCanvasFrame (juce::Graphics& g, bool withTexts = true) const;
    void paintTexts (juce::Graphics& g) const;

    /** The processor's state tree itself (not a copy): a listener on it survives a state load. */
    juce::ValueTree& state() const { return processorRef.apvts.state; }

    /** Handed to callbacks posted from other threads; made here, on the message thread. */
    juce::Component::SafePointer<CorvaneEditor> safeThis;
    /** Shows the tooltips of the widgets (a desktop window, not a child of the editor). */
    juce::TooltipWindow tooltipWindow{nullptr, 700};
    /** Keeps clicks from waiting in Xlib's queue while the displays animate. */
    X11EventWake x11EventWake{*this};
    /** Makes the X window take the bounds of the window holding the editor after an outside resize. */
    X11WindowSizeSync x11WindowSizeSync{*this};

    /** The frame as last painted, at the window's physical pixel size: redrawn only when the size,
        the pixel scale or the palette changes (the gradient fill is the costly part). */
    juce::Image frameCache;
    float frameCacheScale = 0.0f;
    /** The pixel scale of the editor's last paint. */
    float framePaintScale = 0.0f;
    Theme::Palette frameCachePalette{};

    /** The top-level window the editor watches for moves to another display. */
    juce::Component::SafePointer<juce::Component> watchedWindow;
    /** The size the user chose, by resizing or in the state: the size written to the state and
        shown wherever the display has room for it. */
    juce::Point<int> chosenSize;
    /** The user area of the display the window was last placed on. */
    std::optional<juce::Rectangle<int>> placedOn;
    /** fitToDisplay() is running: the resizes it makes are not the user's choice. */
    bool fitting = false;

    /** The frame without its texts at the two ends of a running look fade, each drawn once, and
        the fade's eased position: a step whose palette is the blend of the two ends at t shows
        their pictures blended at t (fills and gradients are linear in their colours), with the
        texts drawn over, instead of being drawn afresh. */
    struct FrameFade
    {
        Theme::Palette from{}, to{};
        juce::Image fromImage, toImage;
        /** The pixel scale the two images were drawn at. */
        float scale = 0.0f;
        float t = 1.0f;
        bool active = false;
    };
    mutable FrameFade frameFade;
    /** The running fade when the current palette is its step's, with the two ends' frames made
        (once per fade) at w x h pixels for the pixel scale; nullptr otherwise. */
    const FrameFade* frameFadeStep (int w, int h, float scale) const;
    /** Draws the frame into frameCache (w x h pixels at scale) for the current palette. */
    void renderFrameCache (int w, int h, float scale, const Theme::Palette& palette);
    /** The frame for a palette, its texts or not, drawn into a new image of w x h pixels at scale. */
    juce::Image frameFor (const Theme::Palette& palette, int w, int h, float scale, bool withTexts) const;

    bool parameterListenersRegistered = false;
    bool stateListenerRegistered = false;
    /** The stored size has been applied: from then on every resize is written to the state. */
    bool sizeApplied = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneEditor)
};
