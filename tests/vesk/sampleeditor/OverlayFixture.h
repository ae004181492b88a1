#pragma once

// The overlay of one pool over real controllers: a sample in pool 0 seen whole over 1000
// columns, one lane linear from 0 Hz at the bottom to 22050 Hz at its top row 0.
#include "vesk/sampleeditor/EditorSelectionOverlay.h"

#include "vesk/plugin/controllers/ControllerFixture.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "vesk/display/AmpScale.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"

#include "EditorScales.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"

#include <memory>
#include <string>

class OverlayFixture : public ControllerTest::Fixture {
protected:
    // The synthesizer with `channels` as the sample of pool 0.
    void Load(const SampleTest::Channels& channels, const std::string& name)
    {
        Build();
        clip = SampleTest::MakeClip(folder, channels, 44100, name);
        ASSERT_NE(clip, nullptr);
        Element().SetPoolClip(0, clip);
        Element().SetPoolSample(0, Element().MakePoolSample(0, clip, nullptr));
        const uint64_t length = channels.front().size();
        EditorScales::ShowWhole(time, length, 1000);
        EditorScales::LinearLanes(freq, 1, 221);
    }
    void TearDown() override
    {
        overlay.reset();
        Fixture::TearDown();
    }
    // Made on first use; the sample attached for pool 0.
    UI::EditorSelectionOverlay& Overlay(uint32_t pool = 0)
    {
        if (!overlay) {
            overlay = std::make_unique<UI::EditorSelectionOverlay>(&frame, nullptr, "EditorSelectionOverlay 1",
                                                                   &Controller(), &time, &freq, &amp, pool);
            overlay->SetBounds(0, 0, 1000, 221);
            if (pool == 0)
                overlay->AttachSample(clip);
        }
        return *overlay;
    }

    HeadlessWindows windows;
    UI::Canvas canvas {"SampleEditor", 0, 0, String(), "UI/Layout"};
    UI::Frame frame {&canvas};
    UI::TimeScale time {"Time", 1 << 20, 1};
    UI::FreqScale freq {"Freq", true};
    UI::AmpScale amp {"Amp"};
    FileTestSupport::ScratchFolder folder;
    std::shared_ptr<Velmar::Clip> clip;
    std::unique_ptr<UI::EditorSelectionOverlay> overlay;
};
