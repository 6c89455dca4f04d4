#pragma once

#include "editor/DeviceLayer.h"
#include "editor/SectionPanel.h"

#include "mirrak/Item.h"
#include "mirrak/knobs/KnobContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <string>

/** How a knob writes its numbers (readout and end values). */
enum class KnobValueType : std::int32_t
{
    Frequency = 0, ///< whole hertz below 1000, else kilohertz with one decimal and "k"
    Gain = 1,      ///< one decimal, "+" before values above 0.01
    Q = 2          ///< two decimals
};

/**
    The editor's knob: a rotary slider with a caption strip above the face, a readout box below it,
    on knobs 110 or more wide the range's end values at the lower corners, and a face drawn in one
    of the knob styles. The knob's design row (mirrak::Item) is its only store of caption text,
    font size, style, accent colour and mark colour.

    The face glides: a 60 Hz timer moves the drawn position towards the slider's value as a
    critically damped spring (omega 18 / s) and snaps it while the knob is not showing; it runs
    from a change of the value until the face is at rest there. Everything runs on the message
    thread.
*/
class RotaryKnob : public juce::Slider, private juce::Timer
{
public:
    RotaryKnob (const juce::String& captionText, KnobValueType type, juce::Colour accent);
    ~RotaryKnob() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Takes every field of the row; caption text and bold font of the row's size; repaints.
        Changes neither the bounds nor the caption colour. */
    void applyDesign (const mirrak::Item& row);

    /** The knob's design row. */
    const mirrak::Item& getDesign() const noexcept { return design; }

    /** The design colour read as opaque ("#5793B8" gives ff5793b8). */
    juce::Colour getAccent() const;

    /** The design colour becomes "#RRGGBB" of c (alpha dropped); no repaint. */
    void setAccent (juce::Colour c);

    /** The text of v in the knob's value type: no unit, classic-locale fixed notation. */
    juce::String formatValue (float v) const;

    /** The position the face shows, 0..1 of the slider's length. */
    double getShownPosition() const noexcept { return shownPosition; }
    /** The rate of change of the shown position, in proportion per second. */
    double getShownVelocity() const noexcept { return shownVelocity; }

    /** Area of the face and of the readout, set by resized(). */
    juce::Rectangle<int> getKnobArea() const noexcept { return knobArea; }
    juce::Rectangle<int> getValueArea() const noexcept { return valueArea; }

    /** Runs one tick of the 60 Hz glide timer now. */
    void tick() { timerCallback(); }
    /** Whether the glide timer runs (from a change of the value until the face is at rest). */
    bool isGliding() const noexcept { return isTimerRunning(); }

    /** Draws the console face (style 0), shaded or flat, with ctx's graphics context as it stands:
        colour and fill are left as the last layer set them; transform, clip and opacity are not
        touched. Cap colour ctx.colour (the accent, or ff697170 while inactive). */
    static void drawConsoleKnob (const mirrak::juce_adapter::knobs::Ctx& ctx, bool active, bool flat);

    /** Layers of the console face, bottom to top: marks, shadows, skirt, knurled ring and well
        (they turn with the pointer but ignore the cap colour); the cap (its colour only); the
        pointer. */
    static constexpr int faceBase = 1, faceCap = 2, facePointer = 4;
    /** Draws the chosen layers of the console face, as drawConsoleKnob draws them. */
    static void drawConsoleLayers (const mirrak::juce_adapter::knobs::Ctx& ctx, bool active, bool flat,
                                   int layers);

    /** Whether the "auto" mark rule gives dark marks over the panel colour P: P is not
        transparent and its perceived brightness sqrt(0.241 R^2 + 0.691 G^2 + 0.068 B^2), with
        channels in 0..1, exceeds 0.55. */
    static bool autoMarksAreDark (juce::Colour panel) noexcept;

    /** Spring constant of the glide (1/s) and the timer's step (s). */
    static constexpr double glideOmega = 18.0;
    static constexpr double glideStep = 1.0 / 60.0;
    /** Position and velocity both below this: the face is at rest and costs no repaint. */
    static constexpr double restThreshold = 0.0001;

protected:
    /** Whether the knob is on screen; the glide snaps while it is not. */
    virtual bool faceIsShowing() const;

private:
    void timerCallback() override;
    /** Starts the glide timer when the slider's value changes (told asynchronously, on the
        message thread). */
    struct GlideStart : juce::Value::Listener
    {
        explicit GlideStart (RotaryKnob& k)
            : knob (k)
        {
        }
        void valueChanged (juce::Value&) override;
        RotaryKnob& knob;
    };
    GlideStart glideStart{*this};
    /** The colour of the section panel behind the knob, 00000000 for any other parent. */
    juce::Colour panelColour() const;

    mirrak::Item design;
    double shownPosition = 0.0;
    double shownVelocity = 0.0;
    KnobValueType valueType;

public:
    /** False while the knob's section is bypassed or the control does not apply. */
    bool active = true;
    /** The section shows a plate of its own: the texts take the plate's text colours. */
    bool usePlateText = false;
    /** The plate's text dark (index 0, caption) and text mid (index 1, end values) colours. */
    std::array<juce::Colour, 2> plateText{};
    /** The caption strip, a child of the knob; its colour is set from outside. */
    juce::Label caption;

    /** A look fade's step: the accent at the fade's two ends and the step's eased position. While
        `active`, the accent is their blend at t (colour by colour) and the section panel beneath
        blends its own step, a paint at pixel scale 1 writes the blend of the knob's two end
        pictures (the panel's plate beneath, the face and the readout box, no texts) straight onto
        the target and draws the texts over it, instead of drawing the face afresh: fills and
        gradients are linear in their colours. The console face's cap and pointer, whose shading
        of the accent rounds too far in a blend, are drawn over the blend while the knob is
        active. The look fade sets it. */
    struct Fade
    {
        juce::Colour from, to;
        float t = 0.0f;
        bool active = false;
    };
    Fade fade;

    /** Whether the knob's next paint at pixel scale 1 covers its bounds with a fade step blended
        over panel, its parent (which has just blended its own step), as Fade describes: the panel
        need not blend its plate there. Makes the end pictures when they are not made yet. */
    bool blendsFadeStepOver (const SectionPanel& panel);

    /** Number of times the two end pictures of a fade were drawn. */
    int fadePictureRedraws() const noexcept { return fadeRedraws; }

private:
    juce::Rectangle<int> knobArea;
    juce::Rectangle<int> valueArea;

    /** The console face's base and cap layers as last drawn at pixel scale 1, each redrawn only
        when what it depends on changed: a look fade changes the cap colour alone, a glide the
        angle alone. */
    struct FaceLayerCache
    {
        juce::Image image;
        juce::Rectangle<int> box;
        juce::Point<float> centre;
        float radius = -1.0f, angle = 0.0f;
        juce::Colour colour;
        bool active = false, darkMarks = false, flat = false;
    };
    FaceLayerCache faceBaseCache, faceCapCache;
    /** The chosen layers (faceBase, faceCap, facePointer) of the console face. */
    void paintConsoleFace (juce::Graphics& g, const mirrak::juce_adapter::knobs::Ctx& ctx, bool flat,
                           int layers = faceBase | faceCap | facePointer);

    /** Face, end values and readout, straight into g. */
    void paintKnob (juce::Graphics& g);
    /** The face in colour `face` with marks dark or light (of the console face the chosen layers
        only), and the readout box when asked. */
    void paintFace (juce::Graphics& g, juce::Colour face, bool darkMarks,
                    int consoleLayers = faceBase | faceCap | facePointer, bool readoutBox = true);
    /** End values and readout text. */
    void paintTexts (juce::Graphics& g);
    /** Whether the marks are dark now. */
    bool darkMarksNow() const;
    /** The face's centre and radius and the pointer's angle for the knob's layout. */
    struct FaceGeometry
    {
        juce::Point<float> centre;
        float radius = 0.0f, angle = 0.0f;
    };
    FaceGeometry faceGeometry() const;

    /** Everything the two end pictures of a fade depend on. */
    struct FadeKey
    {
        std::string style;
        juce::uint32 from = 0, to = 0;
        bool flat = false, active = false, darkMarks = false;
        double shownPosition = 0.0;
        juce::Rectangle<int> bounds;
        SectionPanel::Appearance panelFrom, panelTo;
        bool operator== (const FadeKey&) const = default;
    };
    /** A fade's two end pictures for one key. */
    struct FadePair
    {
        FadeKey key;
        std::array<juce::Image, 2> pictures;
        bool valid = false;
    };
    /** The pairs most recently used first (the last step's in front). */
    std::array<FadePair, 4> fadePairs;
    int fadeRedraws = 0;
    /** Whether a fade step can be drawn from two end pictures over panel (see Fade); puts the
        step's pair first in fadePairs, made when its key is new. */
    bool fadePicturesReady (const SectionPanel& panel);
    /** Paints a fade step from the two end pictures as Fade describes; false (having drawn
        nothing) where that does not apply. */
    bool paintFadeStep (juce::Graphics& g, const SectionPanel& panel);

    /** Everything the knob's picture over its section panel depends on. */
    struct PictureKey
    {
        std::string style, marks;
        juce::uint32 colour = 0;
        float fontSize = 0.0f;
        bool flat = false, active = false, usePlateText = false;
        double shownPosition = 0.0;
        juce::String value, minimum, maximum;
        std::array<juce::uint32, 4> textColours{};
        juce::Rectangle<int> bounds;
        SectionPanel::Appearance panel;
        bool operator== (const PictureKey&) const = default;
    };
    PictureKey pictureKey (const SectionPanel& panel) const;
    /** The knob's picture over the part of its panel it covers, at device pixels: a knob at rest
        repaints from it. */
    DeviceLayer<PictureKey> picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryKnob)
};
