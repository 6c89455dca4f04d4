#pragma once

// A level panel on a fresh processor at the layout size 290 x 132, its meter records drained, and
// a way to feed a block of constant magnitude into a record.

#include "tests/editor/EditorFixture.h"

#include "editor/MeterPanel.h"

#include <memory>
#include <vector>

struct MeterPanelFixture : EditorFixture
{
    std::unique_ptr<MeterPanel> panel;

    void SetUp() override
    {
        EditorFixture::SetUp();
        proc->inputMeter.take (0), proc->inputMeter.take (1);
        proc->outputMeter.take (0), proc->outputMeter.take (1);
        panel = std::make_unique<MeterPanel> (*proc);
        panel->setSize (290, 132);
    }

    /** One block of constant magnitude per channel into a record. */
    static void feed (MeterAccumulator& meter, float left, float right, int samples = 1600)
    {
        std::vector<float> l (static_cast<std::size_t> (samples), left),
            r (static_cast<std::size_t> (samples), right);
        const float* channels[]{l.data(), r.data()};
        meter.accumulate (channels, 2, samples);
    }
};
