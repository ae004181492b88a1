#pragma once

// The whole synthesizer on a reference host, its blocks run on a thread of their own while the
// UI thread works, for the real-time tests of the editor's controllers and panels. One test
// program includes this once, after the standard headers it leans on: it replaces the
// program's allocator.
#include "vesk/controllers/VeskController.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/VeskTransform.h"
#include "vesk/synth/element/VeskElement.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/io/ResourceManager.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/HostAudioSide.h"

namespace RealTimeTest {

class BlocksRunning : public ::testing::Test, protected TestHive::Private {
protected:
    BlocksRunning()
        : transform(nullptr, nullptr, &host, 0, {}, {}, UI::MakeEditorObjects), set(*transform.GetDSPSet()),
          contents(static_cast<DSP::Vesk::VeskDSPSetContents&>(set.GetContents())), element(*contents.GetVeskElement()),
          root(*contents.GetRootController())
    {
    }
    static void SetUpTestSuite() { Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")); }

    void Block()
    {
        DSP::ReferenceElementHost::ProcessCall call(host);
        transform.Process(64, channels);
    }

    // Runs ui on this thread while blocks run, then 20 blocks more; the audio side allocates
    // nothing and takes no lock the UI side shares.
    void WhileBlocksRun(const std::function<void()>& ui)
    {
        const auto report = TestSupport::RunBlocksWhileEditing(
            host, [this] { Block(); }, ui, [this] { set.ServiceUI(); });
        set.ServiceUI();
        TestSupport::ExpectAudioSideAlone(report);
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

} // namespace RealTimeTest
