// Editor benchmarks: construction to first paint, a full repaint of the editor with its children
// into a software image at the canvas size and at the largest window size, and the paint or update
// cost of single widgets (level panel and one tick of its meter maths, EQ curve and display, knob
// faces, keys, section panels).

#include "bench/GaussianNoise.h"
#include "editor/BypassButton.h"
#include "editor/CorvaneEditor.h"
#include "editor/CycleButton.h"
#include "editor/EQDisplay.h"
#include "editor/HarmonicsPanel.h"
#include "editor/MeterPanel.h"
#include "editor/PreampModeKey.h"
#include "editor/RotaryKnob.h"
#include "editor/SectionPanel.h"
#include "editor/SpectrumOverlay.h"
#include "editor/Theme.h"
#include "engine/CorvaneProcessor.h"

#include "mirrak/juce_adapter/DrawingSwitches.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include <memory>
#include <vector>

namespace
{
CorvaneProcessor& processor()
{
    static auto proc = []
    {
        auto p = std::make_unique<CorvaneProcessor>();
        p->setPlayConfigDetails (2, 2, 48000.0, 512);
        p->prepareToPlay (48000.0, 512);
        return p;
    }();
    return *proc;
}

void fullPaint (benchmark::State& state)
{
    CorvaneEditor editor (processor());
    editor.setSize (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true,
                       juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (fullPaint)->Args ({1180, 880})->Args ({1770, 1320})->Unit (benchmark::kMillisecond);

void openToFirstPaint (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 1062, 792, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        CorvaneEditor editor (processor());
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (openToFirstPaint)->Unit (benchmark::kMillisecond);

// Fills both meter records of the processor as one tick's worth of a sine of the given peak would:
// per channel the peak, a sum of squares of 1600 samples at peak^2 / 2 and the count 1600.
void fillMeterRecords (CorvaneProcessor& p, float peak)
{
    for (auto* meter : {&p.inputMeter, &p.outputMeter})
        for (std::size_t c = 0; c < 2; ++c)
        {
            meter->peak[c].store (peak);
            meter->sumSquares[c].store (1600.0 * 0.5 * static_cast<double> (peak) * peak);
            meter->count[c].store (1600);
        }
}

// The level panel at its layout width 290 on each face (argument 0: row of the faces table),
// glow on or off (argument 1), after 100 ticks of a -12 dB sine (the history full, the needle
// settled).
void meterPanelPaint (benchmark::State& state)
{
    mirrak::juce_adapter::retro::glowEnabled = state.range (1) != 0;
    MeterPanel panel (processor());
    panel.setSize (290, 132);
    panel.faceId = MeterPanel::faces[static_cast<std::size_t> (state.range (0))].id;
    for (int t = 0; t < 100; ++t)
    {
        fillMeterRecords (processor(), 0.25f);
        panel.tick();
    }
    juce::Image image (juce::Image::ARGB, 290, 132, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        panel.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
    mirrak::juce_adapter::retro::glowEnabled = true;
}
BENCHMARK (meterPanelPaint)
    ->ArgsProduct ({benchmark::CreateDenseRange (0, 15, 1), {0, 1}})
    ->Unit (benchmark::kMicrosecond);

// The level panel as the editor paints it: over its backdrop (a plain fill here), through the
// canvas transform at scale 0.9, its static layer kept, the needle moving (a -12 dB sine, ticks
// between paints); argument: row of the faces table.
void meterPanelFramePaint (benchmark::State& state)
{
    MeterPanel panel (processor());
    panel.setSize (290, 132);
    panel.faceId = MeterPanel::faces[static_cast<std::size_t> (state.range (0))].id;
    panel.paintBackdrop = [] (juce::Graphics& g) { g.fillAll (Theme::editorTop); };
    juce::Image image (juce::Image::ARGB, 262, 119, true, juce::SoftwareImageType());
    int t = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        fillMeterRecords (processor(), (t++ % 2) == 0 ? 0.25f : 0.1f);
        panel.tick();
        state.ResumeTiming();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (0.9f));
        panel.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (meterPanelFramePaint)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// The response curve of the main display (1093 columns) for a design with every band active and
// its four sections in use: 24 sections per point.
void eqCurve (benchmark::State& state)
{
    dsp::EqSnapshot design;
    design.rate = 96000.0;
    for (auto& band : design.numStages)
        band = 4;
    for (auto& band : design.coeffs)
        for (auto& s : band)
            s = {0.9, -1.6, 0.72, -1.62, 0.73};
    const juce::Rectangle<float> area (6.0f, 6.0f, 1092.0f, 142.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize (EQDisplay::curvePath (design, area));
}
BENCHMARK (eqCurve)->Unit (benchmark::kMicrosecond);

// The main display's whole paint (scope, grid, labels, curve and fill, nodes) at 1104 x 166 with
// the steepest cuts, and the overlay display's at 1144 x 806.
void eqDisplayPaint (benchmark::State& state)
{
    auto& proc = processor();
    for (const char* id : {"lcSlope", "hcSlope"})
        if (auto* p = proc.apvts.getParameter (id))
            p->setValueNotifyingHost (1.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    proc.processBlock (buffer, midi);
    EQDisplay display (proc.apvts, proc.eq);
    display.overlayMode = state.range (0) != 0;
    display.setSize (display.overlayMode ? 1144 : 1104, display.overlayMode ? 806 : 166);
    juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true,
                       juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        display.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (eqDisplayPaint)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// The main display (1104 x 166 at canvas (38, 88)) as the running console paints it at a window
// scale (argument, percent): through the canvas transform, its analyser showing white noise at
// -20 dBFS RMS (the renderer's default band-coloured curve with peaks), the design flat.
void eqDisplayNoisePaint (benchmark::State& state)
{
    auto& proc = processor();
    mirrak::juce_adapter::SpectrumRenderer renderer (proc.inputRing, proc.outputRing,
                                                     [&proc] { return proc.sampleRate.load(); });
    renderer.settings.mode = 1;
    renderer.apply (renderer.settings);
    EQDisplay display (proc.apvts, proc.eq);
    display.renderer = &renderer;
    // As in the editor, the faceplate under its corners (a plain fill here).
    display.paintBackdrop = [] (juce::Graphics& g) { g.fillAll (Theme::editorTop); };
    display.setSize (1104, 166);
    GaussianNoise source (0x9e3779b97f4a7c15ull);
    std::vector<float> noise (1600);
    const float* channels[] = {noise.data()};
    for (int t = 0; t < 20; ++t)
    {
        source.fill (noise, 0.1);
        proc.outputRing.push (channels, 1, 1600);
        renderer.update (1.0f / 30.0f);
    }
    const float s = static_cast<float> (state.range (0)) / 100.0f;
    const auto device = juce::Rectangle<float> (38.0f, 88.0f, 1104.0f, 166.0f) * s;
    juce::Image image (juce::Image::ARGB,
                       static_cast<int> (std::ceil (device.getRight())) - static_cast<int> (device.getX()),
                       static_cast<int> (std::ceil (device.getBottom())) - static_cast<int> (device.getY()),
                       true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::translation (38.0f, 88.0f)
                            .scaled (s)
                            .translated (-std::floor (device.getX()), -std::floor (device.getY())));
        display.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (eqDisplayNoisePaint)->Arg (90)->Arg (100)->Arg (150)->Unit (benchmark::kMicrosecond);

// The console face alone at the layout of a 150 x 98 knob (face area 148 x 66, radius 33),
// shaded (argument 0) or flat (1), half way round.
void consoleFace (benchmark::State& state)
{
    const bool flat = state.range (0) != 0;
    juce::Image image (juce::Image::ARGB, 150, 98, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        RotaryKnob::drawConsoleKnob ({&g, {75.0f, 47.0f}, 33.0f, 0.0f, Theme::mid1Col, false}, true, flat);
        benchmark::DoNotOptimize (image.getPixelAt (75, 47));
    }
}
BENCHMARK (consoleFace)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// A repaint of the sixteen knobs at their layout sizes (fifteen 150 x 98, the OUTPUT knob 78 x 76),
// each painted with its caption, the way a look fade repaints them all.
void sixteenKnobsRepaint (benchmark::State& state)
{
    std::vector<std::unique_ptr<RotaryKnob>> knobs;
    juce::Image image (juce::Image::ARGB, 150, 98, true, juce::SoftwareImageType());
    for (int i = 0; i < 16; ++i)
    {
        knobs.push_back (std::make_unique<RotaryKnob> ("GAIN", KnobValueType::Gain, Theme::mid1Col));
        knobs.back()->setRange (-18.0, 18.0);
        knobs.back()->setValue (-18.0 + 2.0 * i, juce::dontSendNotification);
        knobs.back()->setSize (i == 15 ? 78 : 150, i == 15 ? 76 : 98);
    }
    for (auto _ : state)
    {
        for (auto& knob : knobs)
        {
            juce::Graphics g (image);
            knob->paintEntireComponent (g, true);
        }
        benchmark::DoNotOptimize (image.getPixelAt (75, 47));
    }
}
BENCHMARK (sixteenKnobsRepaint)->Unit (benchmark::kMicrosecond);

/** Sets a parameter of the shared processor to a plain value. */
void setPlain (const char* id, float plain)
{
    auto* p = processor().apvts.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}

// A band cycle key, 130 x 32 with its caption and text, active (argument 1) or inactive (0).
void cycleKeyPaint (benchmark::State& state)
{
    CycleButton key (processor().apvts, "lcSlope", "SLOPE");
    key.setSize (130, 32);
    key.active = state.range (0) != 0;
    key.refreshTheme();
    juce::Image image (juce::Image::ARGB, 130, 32, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        key.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (80, 16));
    }
}
BENCHMARK (cycleKeyPaint)->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);

// A bypass key, 24 x 20, off (argument 0) or bypassed with its glow (1).
void bypassKeyPaint (benchmark::State& state)
{
    setPlain ("lcBypass", static_cast<float> (state.range (0)));
    BypassButton key (processor().apvts, "lcBypass", Theme::lowCutCol);
    key.setSize (24, 20);
    juce::Image image (juce::Image::ARGB, 24, 20, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        key.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (12, 5));
    }
    setPlain ("lcBypass", 0.0f);
}
BENCHMARK (bypassKeyPaint)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// The preamp mode key, 84 x 38, in mode 0 (unlit), 1 (CIRCUIT) and 2 (CIRCUIT HQ).
void preampModeKeyPaint (benchmark::State& state)
{
    const auto mode = state.range (0);
    setPlain ("preampCircuit", mode > 0 ? 1.0f : 0.0f);
    setPlain ("preampHQ", mode == 2 ? 1.0f : 0.0f);
    PreampModeKey key (processor().apvts);
    key.setSize (84, 38);
    juce::Image image (juce::Image::ARGB, 84, 38, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        key.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (42, 19));
    }
    setPlain ("preampCircuit", 0.0f);
    setPlain ("preampHQ", 1.0f);
}
BENCHMARK (preampModeKeyPaint)->DenseRange (0, 2)->Unit (benchmark::kMicrosecond);

// A band section panel (174 x 430, legend and its line) painted alone, without its children:
// argument 0 the panel finish, argument 1 whether it draws its own plate (else the palette),
// argument 2 whether the accent changes before every paint as in a look fade (else the panel's
// cached picture is reused).
void sectionPanelPaint (benchmark::State& state)
{
    SectionPanel panel ("LOW CUT");
    panel.subtitle = "20 Hz - 1 kHz";
    panel.vertical = true;
    juce::Component items[4];
    for (int i = 0; i < 4; ++i)
        panel.addItem (items[i], i < 2 ? 98 : 32);
    panel.hasPlate = state.range (1) != 0;
    panel.plateTop = juce::Colour (0xff6b6f5a);
    panel.plateBottom = juce::Colour (0xff4b4f3e);
    panel.plateTextDark = juce::Colour (0xffeeeee0);
    panel.plateTextMid = juce::Colour (0xffb0b2a0);
    const int finish = static_cast<int> (state.range (0));
    panel.plateFinish = finish;
    const int savedFinish = Theme::panelFinish;
    Theme::panelFinish = finish;
    panel.setSize (174, 430);
    juce::Image image (juce::Image::ARGB, 174, 430, true, juce::SoftwareImageType());
    const bool fading = state.range (2) != 0;
    int step = 0;
    for (auto _ : state)
    {
        if (fading)
            panel.accent = juce::Colour (0xff5793b8).withRotatedHue (float (++step % 256) / 256.0f);
        juce::Graphics g (image);
        panel.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
    Theme::panelFinish = savedFinish;
}
BENCHMARK (sectionPanelPaint)->ArgsProduct ({{0, 1, 3, 7}, {0, 1}, {0, 1}})->Unit (benchmark::kMicrosecond);

// The harmonics panel (236 x 132) with its title, labels and four faders at 0.2, 0.4, 0.6, 0.8,
// per fader style (argument: 0 oval, 1 console, 2 neon, 3 bar, 4 chamfer, 5 wedge, 6 flat).
void harmonicsPanelPaint (benchmark::State& state)
{
    static const char* const texts[]{"oval", "console", "neon", "bar", "chamfer", "wedge", "flat"};
    auto& proc = processor();
    HarmonicsPanel panel (proc.apvts);
    panel.setSize (236, 132);
    juce::ValueTree prefs ("Parameters");
    prefs.setProperty ("faderStyle", texts[state.range (0)], nullptr);
    panel.applyFaderStyle (prefs);
    for (std::size_t i = 0; i < 4; ++i)
        panel.rows[i].slider.setValue (0.2 * double (i + 1), juce::dontSendNotification);
    juce::Image image (juce::Image::ARGB, 236, 132, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (harmonicsPanelPaint)->DenseRange (0, 6, 1)->Unit (benchmark::kMicrosecond);

// One frame of a look fade at 1180 x 880: stepLook (palette, sixteen knob accents, seven panel
// plates, key and caption colours) and the editor painted with all its children. The fade runs
// between Graphite and Silver with every section's plate changing (control mode, then "off").
void lookFadeFrame (benchmark::State& state)
{
    auto& tree = processor().apvts.state;
    tree.setProperty ("lookTrigger", "control", nullptr);
    CorvaneEditor editor (processor());
    editor.setSize (1180, 880);
    tree.setProperty ("lookTrigger", "off", nullptr);
    tree.setProperty ("lookFaceplate", "Silver", nullptr);
    tree.setProperty ("lookPlate", "Steel", nullptr);
    editor.applyLook (true);
    juce::Image image (juce::Image::ARGB, 1180, 880, true, juce::SoftwareImageType());
    int tick = 0;
    for (auto _ : state)
    {
        // Ticks 1 to 14 of the fade, round and round: every frame shows new colours.
        tick = tick % 14 + 1;
        const float f = static_cast<float> (tick) / 15.0f;
        editor.stepLook (f * f * (3.0f - 2.0f * f));
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (600, 500));
    }
    for (const char* key : {"lookTrigger", "lookFaceplate", "lookPlate"})
        tree.removeProperty (key, nullptr);
    CorvaneEditor reset (processor()); // back to the Graphite palette
}
BENCHMARK (lookFadeFrame)->Unit (benchmark::kMillisecond);

// Building the editor (construction only) with a stored looks text of 0 or 10 000 rows that add
// new pairs after the 25 embedded ones.
void openWithStoredLooks (benchmark::State& state)
{
    auto& tree = processor().apvts.state;
    juce::String text = "Mirrak looks version 1\nparameter,choice,colour,faceplate,style,plate\n";
    for (int i = 0; i < state.range (0); ++i)
        text << "\"lowType\",\"Choice " << i << "\",\"#12AB34\",\"\",\"Slv\",\"Neon\"\n";
    tree.setProperty ("lookTable", text, nullptr);
    for (auto _ : state)
    {
        CorvaneEditor editor (processor());
        benchmark::DoNotOptimize (editor.lookTable.rows().size());
    }
    tree.removeProperty ("lookTable", nullptr);
}
BENCHMARK (openWithStoredLooks)->Arg (0)->Arg (10000)->Unit (benchmark::kMillisecond);

// The spectrum page at 1180 x 880 with its overlay EQ display, after a few ticks of a tone in the
// output ring: argument 1 the spectrogram view, 0 the spectrum view (band-coloured curve); the
// second argument the canvas scale in percent (the window's pixels are the page's times it).
void spectrumPagePaint (benchmark::State& state)
{
    auto& proc = processor();
    SpectrumOverlay page (proc.inputRing, proc.outputRing, [&proc] { return proc.sampleRate.load(); });
    page.settings.mode = 1;
    page.showGram = state.range (0) != 0;
    page.apply();
    EQDisplay overlay (proc.apvts, proc.eq);
    overlay.overlayMode = true;
    page.eqOverlay = &overlay;
    page.addAndMakeVisible (overlay);
    page.setSize (1180, 880);
    page.setVisible (true);
    std::vector<float> tone (4096);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.3f * std::sin (0.1309f * static_cast<float> (i));
    const float* channels[] = {tone.data()};
    const float scale = static_cast<float> (state.range (1)) / 100.0f;
    juce::Image image (juce::Image::ARGB, static_cast<int> (std::ceil (1180.0f * scale)),
                       static_cast<int> (std::ceil (880.0f * scale)), true, juce::SoftwareImageType());
    const auto paint = [&]
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        page.paintEntireComponent (g, true);
    };
    paint();
    for (int t = 0; t < 30; ++t)
    {
        proc.outputRing.push (channels, 1, 1600);
        page.tick();
    }
    for (auto _ : state)
    {
        paint();
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
    page.setVisible (false);
}
BENCHMARK (spectrumPagePaint)->ArgsProduct ({{0, 1}, {90, 100, 150}})->Unit (benchmark::kMillisecond);

// One tick of the level panel's meter maths (take both records, ballistics, clip latch, hold, RMS,
// needle spring, history of 90, repaint decision), with both records refilled before each tick:
// argument 0 selects a steady -6 dB sine, which asks for no repaint, or a peak alternating between
// -6 and -30 dB, which asks for one on every tick. The panel is not showing, so a repaint request
// costs only its bookkeeping.
void meterPanelTick (benchmark::State& state)
{
    auto& p = processor();
    MeterPanel panel (p);
    panel.setSize (290, 132);
    const bool moving = state.range (0) != 0;
    int n = 0;
    const auto fill = [&] { fillMeterRecords (p, moving && (n++ & 1) != 0 ? 0.0316f : 0.5f); };
    for (int t = 0; t < 100; ++t)
    {
        fill();
        panel.tick();
    }
    const int repaintsBefore = panel.tickRepaints();
    for (auto _ : state)
    {
        fill();
        panel.tick();
        benchmark::ClobberMemory();
    }
    state.counters["repaints/tick"] = static_cast<double> (panel.tickRepaints() - repaintsBefore)
                                      / static_cast<double> (state.iterations());
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (meterPanelTick)->Arg (0)->Arg (1)->Unit (benchmark::kNanosecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
