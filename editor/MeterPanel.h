#pragma once

#include "editor/DeviceLayer.h"
#include "engine/CorvaneProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

/**
    The level panel: the output level on one of sixteen meter faces, segment bars of the input and
    output peaks of both channels, a seven-segment readout of the held output peak and a CLIP lamp
    that latches at full scale until it is clicked. A 30 Hz timer takes the processor's two meter
    records (only while the panel is showing) and repaints only when what it shows has moved.
    Message thread only; the audio thread writes the records.
*/
class MeterPanel : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    /** One row of the faces table: id, preference key, description, retro flag. */
    struct Face
    {
        int id;
        const char* key;
        const char* description;
        bool retro;
    };
    /** The sixteen faces, in the order the "meterFace" key is searched. */
    static const std::array<Face, 16> faces;

    /** The face id of the first row whose key equals key exactly; 0 when none does. */
    static int faceIdForKey (const juce::String& key);

    explicit MeterPanel (CorvaneProcessor& p);
    ~MeterPanel() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** One tick of the meter maths (take both records, ballistics, hold, RMS, needle, history,
        repaint decision), whether or not the panel is showing. The timer calls it only while the
        panel is showing. */
    void tick();

    /** Number of repaints the ticks have asked for (a steady signal asks for none). */
    int tickRepaints() const noexcept { return tickRepaintCount; }

    /** Paints what lies under the panel (in its coordinates, every pixel opaque), so that the
        panel covers its area completely and is marked opaque; its picture is taken to depend on
        the palette. Set by the editor. */
    std::function<void (juce::Graphics&)> paintBackdrop;

    CorvaneProcessor& processor;
    int faceId = 0;
    double needle = 0.0;
    double needleVelocity = 0.0;
    float inDb[2]{-99.0f, -99.0f};
    float outDb[2]{-99.0f, -99.0f};
    float holdDb = -99.0f;
    float holdTime = 0.0f;
    bool clipLatched = false;
    float lastSignature = -1.0f;
    float peakFraction = 0.0f;
    float channelFraction[2]{0.0f, 0.0f};
    float rmsDb = -99.0f;
    float clock = 0.0f;
    juce::Array<float> history;

private:
    void timerCallback() override;
    void paintFace (juce::Graphics& g, float faceWidth) const;
    void paintRetroFace (juce::Graphics& g, float faceWidth) const;
    void paintBars (juce::Graphics& g, float width, float rowOrigin) const;
    /** Which of the 18 segments of each bar row are lit (bit i for segment i), rows in drawing
        order: input left, output left, input right, output right. */
    std::array<std::uint32_t, 4> barMasks() const;
    /** One bar row with the segments of `lit` lit and the others dark. */
    static void paintBarRow (juce::Graphics& g, float width, float rowOrigin, int row, std::uint32_t lit);
    void paintClipLamp (juce::Graphics& g, float width) const;
    /** Plate, accent bar, titles, the labels of the bars, readout and lamp, and a needle face's
        dial. */
    void paintStatic (juce::Graphics& g, float width, float height, float rowOrigin) const;

    /** What the static layer depends on besides its place: size, palette, finish and the needle
        face whose dial it holds (-1 for none). */
    struct StaticKey
    {
        int width = 0, height = 0;
        std::array<juce::uint32, 12> palette{};
        int finish = 0;
        int dial = -1;
        bool operator== (const StaticKey&) const = default;
    };
    DeviceLayer<StaticKey> staticLayer;

    /** Draws the bars from kept pictures of each pair of overlapping rows (input, output) at
        device pixels over the static layer's (which g has just drawn from its image, and which
        nothing else has drawn over within the bars' area), made when a
        pair shows a pattern of lit segments not kept yet; false when g gives no device placement
        at non-negative coordinates, having drawn nothing. */
    bool paintKeptBars (juce::Graphics& g, float width, float rowOrigin, const StaticKey& key);
    /** The pictures of one pair of rows: by pattern (the rows' lit masks), the least recently used
        replaced, all forgotten when the static layer's key or the pair's place moves. */
    struct KeptBars
    {
        struct Picture
        {
            std::uint64_t pattern = 0;
            std::uint64_t lastUse = 0;
            juce::Image image;
        };
        std::vector<Picture> pictures;
        StaticKey key;
        devicepixels::Placement place;
        std::uint64_t uses = 0;
    };
    std::array<KeptBars, 2> keptBars;

    int tickRepaintCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterPanel)
};
