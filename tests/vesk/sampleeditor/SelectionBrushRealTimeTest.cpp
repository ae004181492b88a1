// Brush strokes in the sample editor while the audio thread renders the pool: every stamp
// reaches the pool as a new selection, and the audio side allocates nothing and waits on no
// lock but the processing lock (and the host pools' few-instruction ones).
#include "vesk/sampleeditor/EditorSelectionOverlay.h"

#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/display/AmpScale.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/VeskTransform.h"
#include "vesk/synth/element/VeskElement.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "dsp/selection/Region.h"
#include "kvbase/util/ResourceManager.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"

#include "support/Eventually.h"
#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// Replaces the allocator for this program; after the standard headers it leans on.
#include "support/RealTimeProbe.h"

namespace {

template <typename F>
std::vector<const void*> MutexesOf(F&& f)
{
    {
        RealTimeProbe::Scope scope;
        f();
    }
    return RealTimeProbe::LockedMutexes();
}

bool Contains(const std::vector<const void*>& list, const void* mutex)
{
    return std::find(list.begin(), list.end(), mutex) != list.end();
}

class SelectionBrushRealTimeTest : public ::testing::Test, protected TestHive::Private {
protected:
    SelectionBrushRealTimeTest()
        : transform(nullptr, nullptr, &host, 0), set(*transform.GetDSPSet()),
          contents(static_cast<DSP::Vesk::VeskDSPSetContents&>(set.GetContents())),
          element(*contents.GetVeskElement()), root(*contents.GetRootController())
    {
    }
    static void SetUpTestSuite() { Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")); }

    void Block()
    {
        DSP::ReferenceElementHost::ProcessCall call(host);
        transform.Process(64, channels);
    }

    DSP::ReferenceElementHost host;
    DSP::VeskTransform transform;
    DSP::DSPSet& set;
    DSP::Vesk::VeskDSPSetContents& contents;
    DSP::Vesk::VeskElement& element;
    UI::VeskController& root;
    std::vector<float> left = std::vector<float>(64), right = std::vector<float>(64);
    float* channels[2] = {left.data(), right.data()};
};

TEST_F(SelectionBrushRealTimeTest, BrushStampsWhileThePoolRendersLeaveTheAudioSideAllocationFree)
{
    FileTestSupport::ScratchFolder folder;
    const auto clip = SampleTest::MakeClip(folder, {std::vector<float>(44100, 0.25f)}, 44100);
    ASSERT_NE(clip, nullptr);
    element.SetPoolClip(0, clip);
    element.SetPoolSample(0, element.MakePoolSample(0, clip, nullptr));

    HeadlessWindows windows;
    UI::Canvas canvas {"SampleEditor", 0, 0, String(), "UI/Layout"};
    UI::Frame frame {&canvas};
    UI::TimeScale time {"Time", 1 << 20, 0};
    UI::FreqScale freq {"Freq", true};
    UI::AmpScale amp {"Amp"};
    time.SetLength(44100);
    time.SetPixelWidth(1000);
    time.SetVisibleRange({0, 44099});
    freq.laneCount = 1;
    freq.SetHeight(200);
    freq.SetScaleType(UI::FreqScale::kLinear);
    freq.SetLimits(0.0f, 22050.0f);
    freq.SetRange({0.0f, 22050.0f});
    UI::EditorSelectionOverlay overlay(&frame, nullptr, "EditorSelectionOverlay 1", &root, &time, &freq, &amp, 0);
    overlay.SetBounds(0, 0, 1000, 200);
    overlay.AttachSample(clip);
    root.GetSelectionController()->SetCurrentTool(int32_t(UI::EditorSelectionMouseHandlerDelegate::Tool::Brush));

    const auto processing = MutexesOf([&] {
        host.GetProcessingLock().Enter();
        host.GetProcessingLock().Leave();
    });
    ASSERT_EQ(processing.size(), 1u);
    const auto pools = MutexesOf([&] {
        host.GetPoolAllocator().Rewind(host.GetPoolAllocator().GetMark());
        host.ReleaseScratch(host.AllocateScratch(16), 16);
    });
    for (int i = 0; i < 10; ++i) {
        Block(); // warm-up: queues may still grow to their working size
        set.ServiceUI();
    }
    std::atomic<bool> done {false};
    std::atomic<int> blocks {0};
    int allocatingBlocks = 0;
    int foreignLocks = 0;
    std::thread audio([&] {
        std::vector<const void*> locked;
        locked.reserve(RealTimeProbe::kMaxRecorded);
        for (int after = 0; after < 20; ++blocks) {
            if (done.load())
                ++after;
            int allocations = 0;
            {
                RealTimeProbe::Scope scope;
                Block();
                RealTimeProbe::tCounting = false;
                allocations = RealTimeProbe::gAllocations;
                locked.assign(RealTimeProbe::gLocked, RealTimeProbe::gLocked + RealTimeProbe::gLockedCount);
            }
            allocatingBlocks += allocations != 0;
            for (const void* mutex : locked)
                foreignLocks += !Contains(processing, mutex) && !Contains(pools, mutex);
        }
    });
    // The stamps start once blocks run, so that they overlap them even on a loaded machine.
    EXPECT_TRUE(TestSupport::Eventually([&] { return blocks.load() > 0; }));
    overlay.OnMouseDown({100, 100}, UI::MouseFlag::kLeft);
    for (int stamp = 1; stamp < 200; ++stamp) {
        overlay.OnMouseMove({100 + stamp * 4, 100 + (stamp % 20) - 10}, UI::MouseFlag::kLeft);
        set.ServiceUI();
    }
    overlay.OnMouseUp({900, 100}, 0);
    done = true;
    audio.join();
    set.ServiceUI();
    EXPECT_GT(blocks.load(), 20);
    EXPECT_EQ(allocatingBlocks, 0);
    EXPECT_EQ(foreignLocks, 0) << "a lock shared with the UI side";
    const auto region = root.GetSelectionController()->GetRegion(0);
    ASSERT_TRUE(region && region->HasPolygons());
    EXPECT_GT(region->GetTimeRange().last, 44100u * 3 / 4) << "the stroke reached the pool";
}

} // namespace
