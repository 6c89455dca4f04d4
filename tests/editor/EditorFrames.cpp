// Renders whole frames of the editor in a fixed sequence of states and compares two sets of them:
// a check that a change to the editor's painting leaves the picture as it was.
//
//   editor_frames write DIR [SCALE ...]      renders every state at each window scale (default
//                                            0.9 1 1.5) into DIR/<scale>/<state>.png (the picture
//                                            as the window's repaints left it) and
//                                            <state>.full.png (a full repaint of the same state)
//   editor_frames compare BASE NEW [TOL]     compares NEW's pictures with BASE's pixel by pixel
//                                            and prints per frame the largest channel difference;
//                                            exits 1 when a frame is missing or a pixel of NEW's
//                                            picture lies more than TOL (default 2) from both of
//                                            BASE's pictures of that state
//
// Each frame is painted the way the application's window paints: the repaints that the widgets ask
// for while the sequence runs are collected and painted into an image of their bounds (see
// FrameHarness). The framework's software renderer does not draw everything the same at every
// whole-pixel offset (an edge close to a 45 degree slope can come out a few values apart when the
// same drawing lands on another device origin), so the same state can show slightly differently
// after repaints of different regions; BASE's two pictures of a state give that spread, and a pixel
// of NEW counts as unchanged when it lies within TOL of either. write reports where a state's two
// pictures differ.
//
// The sequence drives the widgets' timer steps by hand (the framework's timers never run here)
// and feeds the processor seeded noise, so every run produces the same frames.
#include "editor/CorvaneEditor.h"
#include "engine/CorvaneProcessor.h"
#include "tests/editor/ConsoleStep.h"
#include "tests/editor/FrameHarness.h"

#include "mirrak/KnobStyles.h"
#include "mirrak/juce_adapter/DrawingSwitches.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

namespace editor_frames
{
/** One processor and editor at one window scale, shown through a frame harness. */
class Session
{
public:
    Session (float scale, const juce::File& folder)
        : out (folder)
    {
        proc.setPlayConfigDetails (2, 2, 48000.0, 512);
        proc.prepareToPlay (48000.0, 512);
        proc.apvts.state.setProperty ("consoleEditorWidth", juce::roundToInt (1180.0f * scale), nullptr);
        proc.apvts.state.setProperty ("consoleEditorHeight", juce::roundToInt (880.0f * scale), nullptr);
        editor = std::make_unique<CorvaneEditor> (proc);
        harness = std::make_unique<FrameHarness> (*editor);
        out.createDirectory();
    }

    ~Session()
    {
        harness.reset();
        editor.reset();
        mirrak::juce_adapter::retro::glowEnabled = true;
        mirrak::juce_adapter::useFlatKnobs = false;
    }

    /** One 30 Hz step of the running application: about 1600 samples through the processor
        (noise of the given RMS level, or silence), then every widget timer due in that time. */
    void tick (float rms)
    {
        // 3.125 blocks of 512 per tick on average; the editor's 10 Hz timer every third tick.
        stepConsole (proc, *editor, noise, rms, (ticks % 8 == 7) ? 4 : 3,
                     ticks % 3 == 0 && editor->fadePosition >= 1.0f);
        ++ticks;
        harness->flush();
    }

    void ticksOf (int n, float rms)
    {
        for (int i = 0; i < n; ++i)
            tick (rms);
    }

    /** One 60 Hz step of a running look fade, with the knobs' steps of the same time. */
    void fadeTick()
    {
        editor->timerCallback();
        for (auto* id : CorvaneEditor::knobParameterIds())
            editor->knobFor (id)->tick();
        harness->flush();
    }

    /** Writes the frame as the repaints have left it; reports where it differs from a full
        repaint of the same state. */
    void capture (const juce::String& name)
    {
        harness->flush();
        const auto& live = harness->frame();
        const auto full = harness->paintFull();
        const auto d = compareImages (live, full, 0);
        if (d.maxChannel != 0)
        {
            std::cout << "  " << out.getFileName() << "/" << name << ": the repainted frame differs from a "
                      << "full repaint by up to " << d.maxChannel << " (" << d.pixelsOver
                      << " pixels, e.g. at " << d.worst.x << ", " << d.worst.y << ", within "
                      << d.bounds.toString() << ")\n";
            ++inconsistent;
        }
        writePng (out.getChildFile (name + ".png"), live);
        writePng (out.getChildFile (name + ".full.png"), full);
        ++written;
    }

    static void writePng (const juce::File& file, const juce::Image& image)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    void setPref (const char* key, const juce::String& value)
    {
        proc.apvts.state.setProperty (key, value, nullptr);
    }

    void setParameter (const char* id, float plain)
    {
        auto* p = proc.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    /** What the editor's parameter listener posts for a look or bypass change, run at once. */
    void lookParameterChanged (bool fade)
    {
        editor->refreshBypassStates();
        editor->applyLook (fade);
    }

    /** A fade of 15 ticks, captured at the given ticks. */
    void fade (const juce::String& name, std::initializer_list<int> captured)
    {
        for (int t = 1; t <= 15; ++t)
        {
            fadeTick();
            if (std::find (captured.begin(), captured.end(), t) != captured.end())
                capture (name + "-t" + juce::String (t).paddedLeft ('0', 2));
        }
    }

    /** Gives knob i of the sixteen the style of row (first + i) of the style table. */
    void styleKnobs (int first)
    {
        const auto& ids = CorvaneEditor::knobParameterIds();
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            auto* knob = editor->knobFor (ids[i]);
            auto row = knob->getDesign();
            row.style =
                mirrak::knobStyles[(static_cast<std::size_t> (first) + i) % mirrak::knobStyles.size()].code;
            knob->applyDesign (row);
        }
    }

    CorvaneProcessor proc;
    std::unique_ptr<CorvaneEditor> editor;
    std::unique_ptr<FrameHarness> harness;
    juce::File out;
    SeededNoise noise{0x9e3779b97f4a7c15ull};
    int ticks = 0;
    int written = 0;
    int inconsistent = 0;
};

constexpr float noiseRms = 0.1f; // -20 dBFS

void runSequence (Session& s)
{
    s.ticksOf (70, 0.0f); // the knobs settle, the analyser stays empty
    s.capture ("default");

    s.ticksOf (45, noiseRms);
    s.capture ("signal");
    s.tick (noiseRms);
    s.capture ("signal-next-tick");

    for (const auto& face : MeterPanel::faces)
    {
        s.editor->meterPanel.faceId = face.id;
        s.editor->meterPanel.repaint();
        s.ticksOf (4, noiseRms);
        s.capture (juce::String ("meter-") + face.key);
    }
    // The glow switch is read when the editor opens: everything drawn with it is repainted.
    mirrak::juce_adapter::retro::glowEnabled = false;
    s.editor->repaint();
    for (const auto& face : MeterPanel::faces)
        if (face.retro)
        {
            s.editor->meterPanel.faceId = face.id;
            s.editor->meterPanel.repaint();
            s.ticksOf (2, noiseRms);
            s.capture (juce::String ("meter-") + face.key + "-noglow");
        }
    mirrak::juce_adapter::retro::glowEnabled = true;
    s.editor->repaint();
    s.editor->meterPanel.faceId = 0;
    s.editor->meterPanel.repaint();

    // The main analyser in its other modes.
    for (const int mode : {0, 2})
    {
        s.editor->spectrumRenderer->settings.mode = mode;
        s.ticksOf (3, noiseRms);
        s.capture ("analyser-mode" + juce::String (mode));
    }
    s.editor->spectrumRenderer->settings.mode = 1;

    // A knob turned: the face glides, the curve follows once the processor has the new design.
    s.editor->knobFor ("mid1Gain")->setValue (9.0, juce::sendNotificationSync);
    s.editor->eqDisplay->repaint(); // as the display's parameter listener posts
    s.ticksOf (3, noiseRms);
    s.capture ("knob-glide");
    s.ticksOf (40, noiseRms);
    s.capture ("knob-settled");

    // The spectrum page in both views, then closed.
    s.editor->spectrumButton.onClick();
    s.ticksOf (40, noiseRms);
    s.capture ("page-spectrogram");
    s.editor->spectrumOverlay->viewButton.onClick();
    s.ticksOf (10, noiseRms);
    s.capture ("page-spectrum");
    s.editor->spectrumOverlay->closeButton.onClick();
    s.ticksOf (2, noiseRms);
    s.capture ("page-closed");

    // Silence until the analyser, the meters and the hold have fallen.
    s.ticksOf (900, 0.0f);
    s.capture ("silence-decayed");

    // Look fades: a type change in control mode, a bypass, and a faceplate change with plates.
    s.setParameter ("mid1Type", 2.0f);
    s.lookParameterChanged (true);
    s.fade ("fade-type", {1, 4, 7, 8, 11, 15});
    s.setParameter ("lcBypass", 1.0f);
    s.lookParameterChanged (true);
    s.fade ("fade-bypass", {2, 8, 15});
    s.setPref ("lookTrigger", "off");
    s.setPref ("lookFaceplate", "Silver");
    s.setPref ("lookPlate", "Steel");
    s.editor->applyLook (true);
    s.fade ("fade-plates", {1, 2, 3, 5, 7, 8, 9, 12, 14, 15});
    s.setPref ("lookPlate", "");
    s.editor->applyLook (true);
    s.fade ("fade-unplate", {3, 14, 15});
    s.ticksOf (2, 0.0f);

    // Every faceplate as the palette, then the looks of the three trigger modes.
    for (const auto& face : mirrak::faceplates)
    {
        s.setPref ("lookFaceplate", juce::String (face.name.data(), face.name.size()));
        s.editor->applyLook (false);
        s.ticksOf (1, 0.0f);
        s.capture ("look-" + juce::String (face.name.data(), face.name.size()));
    }
    s.setPref ("lookFaceplate", "Graphite");
    s.setPref ("lookPlate", "Steel");
    s.editor->applyLook (false);
    s.capture ("look-off-steel");
    s.setPref ("lookTrigger", "faceplate");
    s.setParameter ("preampType", 1.0f);
    s.lookParameterChanged (false);
    s.capture ("look-faceplate-mode");
    s.setPref ("lookTrigger", "control");
    s.setPref ("lookPlate", "");
    s.lookParameterChanged (false);
    s.capture ("look-control");

    // Every knob style, shaded and flat, sixteen at a time; then the styles of the looks again.
    for (const bool flat : {false, true})
    {
        mirrak::juce_adapter::useFlatKnobs = flat;
        for (int first = 0; first < 47; first += 16)
        {
            s.styleKnobs (first);
            s.ticksOf (1, 0.0f);
            s.capture (juce::String (flat ? "knobs-flat-" : "knobs-") + juce::String (first));
        }
    }
    mirrak::juce_adapter::useFlatKnobs = false;
    s.editor->refreshKnobStyles();
    for (auto* id : CorvaneEditor::knobParameterIds())
        s.editor->knobFor (id)->repaint();
    s.ticksOf (1, 0.0f);
    s.capture ("knobs-looks");
}

int write (const juce::File& folder, const std::vector<float>& scales)
{
    int inconsistent = 0;
    for (const float scale : scales)
    {
        Session s (scale, folder.getChildFile (juce::String (scale, 2)));
        runSequence (s);
        std::cout << s.out.getFileName() << ": " << s.written << " states of " << s.harness->getWidth()
                  << " x " << s.harness->getHeight() << "\n";
        inconsistent += s.inconsistent;
    }
    std::cout << inconsistent << " states whose repainted frame differs from a full repaint\n";
    return 0;
}

int compare (const juce::File& base, const juce::File& next, int tolerance)
{
    int failed = 0, frames = 0, largest = 0, largestSame = 0, largestFull = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (base, true, "*.png"))
    {
        const auto baseLive = entry.getFile();
        if (baseLive.getFileName().endsWith (".full.png"))
            continue;
        const auto name = baseLive.getRelativePathFrom (base);
        const auto baseFull = baseLive.withFileExtension ("").withFileExtension ("full.png");
        const auto nextLive = next.getChildFile (name);
        const auto nextFull = nextLive.withFileExtension ("").withFileExtension ("full.png");
        ++frames;
        if (!nextLive.existsAsFile() || !nextFull.existsAsFile() || !baseFull.existsAsFile())
        {
            std::cout << name << ": missing\n";
            ++failed;
            continue;
        }
        const auto bl = juce::ImageFileFormat::loadFrom (baseLive),
                   bf = juce::ImageFileFormat::loadFrom (baseFull);
        const auto nl = juce::ImageFileFormat::loadFrom (nextLive),
                   nf = juce::ImageFileFormat::loadFrom (nextFull);
        const auto same = compareImages (nl, bl, tolerance);
        const auto full = compareImages (nf, bf, tolerance);
        const auto either = compareWithEither (nl, bl, bf, tolerance);
        largest = std::max (largest, either.maxChannel < 0 ? 255 : either.maxChannel);
        largestSame = std::max (largestSame, same.maxChannel < 0 ? 255 : same.maxChannel);
        largestFull = std::max (largestFull, full.maxChannel < 0 ? 255 : full.maxChannel);
        if (same.maxChannel > tolerance || full.maxChannel > tolerance || either.maxChannel != 0)
            std::cout << name << ": repainted " << same.maxChannel << ", full repaint " << full.maxChannel
                      << ", from either " << either.maxChannel << " at " << either.worst.toString() << " ("
                      << either.pixelsOver << " pixels over " << tolerance << ")\n";
        if (either.pixelsOver > 0)
            ++failed;
    }
    std::cout << frames << " states compared; largest difference of the repainted frames " << largestSame
              << ", of the full repaints " << largestFull << ", from either of the baseline's pictures "
              << largest << "; " << failed << " states over the tolerance of " << tolerance << "\n";
    return failed > 0 || frames == 0 ? 1 : 0;
}
} // namespace editor_frames

int main (int argc, char** argv)
{
    // As the unit tests: the DejaVu fonts on every machine, and no X server (JUCE would otherwise
    // fall back to ":0.0", which may be another program's).
    setenv ("JUCE_FONT_PATH", "/usr/share/fonts/truetype/dejavu", 0);
    setenv ("DISPLAY", "unix:65535", 1);
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray args (argv + 1, argc - 1);
    if (args.size() >= 2 && args[0] == "write")
    {
        std::vector<float> scales;
        for (int i = 2; i < args.size(); ++i)
            scales.push_back (args[i].getFloatValue());
        if (scales.empty())
            scales = {0.9f, 1.0f, 1.5f};
        return editor_frames::write (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]), scales);
    }
    if (args.size() >= 3 && args[0] == "compare")
        return editor_frames::compare (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]),
                                       juce::File::getCurrentWorkingDirectory().getChildFile (args[2]),
                                       args.size() >= 4 ? args[3].getIntValue() : 2);
    std::cerr << "usage: editor_frames write DIR [SCALE ...] | compare BASE NEW [TOLERANCE]\n";
    return 2;
}
