#pragma once

#include "editor/CorvaneEditor.h"
#include "engine/CorvaneProcessor.h"
#include "tests/editor/FrameHarness.h"

/** One 1/30 s step of the running console with the framework's timers replaced by direct calls:
    `blocks` blocks of 512 stereo samples of noise at the given RMS level (silence at 0) through
    the processor, then the widget timers due in that time (level panel, EQ display, the spectrum
    page when open, the knobs' 60 Hz glide twice) and the editor's own timer when editorDue. */
inline void stepConsole (CorvaneProcessor& proc, CorvaneEditor& editor, SeededNoise& noise, float rms,
                         int blocks, bool editorDue)
{
    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, rms > 0.0f ? noise.next (rms) : 0.0f);
        juce::MidiBuffer midi;
        proc.processBlock (buffer, midi);
    }
    editor.meterPanel.tick();
    editor.eqDisplay->timerCallback();
    if (editor.spectrumOverlay->isVisible())
        editor.spectrumOverlay->tick();
    for (int twice = 0; twice < 2; ++twice)
        for (auto* id : CorvaneEditor::knobParameterIds())
            editor.knobFor (id)->tick();
    if (editorDue)
        editor.timerCallback();
}
