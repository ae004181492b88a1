// Test labels: editor
// The instance's editor calls with a product whose factory makes no editor window.
#include "TestDefinition.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"

#include "plugincore/Plugin.h"
#include "plugincore/PluginFactory.h"
#include "plugincore/TransformBase.h"
#include "plugincore/editor/CanvasEditorHost.h"
#include "plugincore/editor/MainPluginWindow.h"
#include "ui/core/Canvas.h"
#include "ui/core/StringWidthCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {

class EmptyTransform : public DSP::TransformBase {
public:
    EmptyTransform() : TransformBase(this) {}
    DSP::DSPSetBase* GetDSPSet() override { return nullptr; }
    DSP::ParamSetImpl* GetParamSet() override { return nullptr; }
    bool Query(void*, void*) override { return true; }
};

// A factory whose editor cannot be made: none comes back, or its construction throws.
class NoEditorFactory : public PluginFactory {
public:
    PluginDefinition* GetDefinition() override { return &definition; }
    DSP::TransformBase* CreateTransform(Plugin*) override { return new EmptyTransform; }
    std::unique_ptr<PluginEditorHost> CreateEditorHost(Plugin& instance) override
    {
        return std::make_unique<CanvasEditorHost>(instance);
    }
    void InstallPalettes(UI::Canvas*) override {}
    UI::MainPluginWindow* CreateEditor(UI::Canvas* canvas, uint64_t, const void*, Plugin*,
                                       std::shared_ptr<UI::HostWindowHolder>) override
    {
        ++asked;
        givenCanvas = canvas != nullptr;
        if (throws)
            throw std::bad_alloc();
        return nullptr;
    }

    TestDefinition definition;
    int asked = 0;
    bool givenCanvas = false;
    bool throws = false;
};

NoEditorFactory& Factory()
{
    static NoEditorFactory factory;
    return factory;
}

} // namespace

PluginFactory* GetPluginFactory(const KvHostRecord*) { return &Factory(); }
PluginDefinition* GetPluginDefinition(const KvHostRecord*) { return Factory().GetDefinition(); }

namespace {

int32_t QuietHost(int32_t, uint32_t, uint32_t, void*, void*) { return 0; }

class PluginEditorTest : public ::testing::Test, private TestHive::Private {
protected:
    int32_t Editor(Plugin& plugin, uint32_t subOperation, KvEditorRecord* out = nullptr)
    {
        KvEditorRecord record{};
        record.subOperation = subOperation;
        const int32_t status = plugin.HandleEditorCall(record);
        if (out != nullptr)
            *out = record;
        return status;
    }

    HeadlessWindows windows;
};

// A host told 0 would show an editor that is not there.
TEST_F(PluginEditorTest, NoEditorMadeAnswers7AndLeavesTheInstanceWithoutOne)
{
    Plugin plugin(&QuietHost);
    for (const bool throws : {false, true}) {
        Factory().throws = throws;
        const int asked = Factory().asked;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Editor(plugin, 0), kPluginNoEditor) << throws;
        // The host hears only 7: the reason a construction threw is in the log.
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("the editor could not be built: std::bad_alloc") != std::string::npos, throws) << log;
        EXPECT_EQ(Factory().asked, asked + 1) << "the factory was asked, each time";
        EXPECT_TRUE(Factory().givenCanvas);
        EXPECT_EQ(plugin.GetEditor(), nullptr);
        EXPECT_FALSE(plugin.IsEditorOpen());
        KvEditorRecord record{};
        EXPECT_EQ(Editor(plugin, 6, &record), kPluginOk);
        EXPECT_EQ(record.nativeWindow, 0u);
        EXPECT_EQ(Editor(plugin, 1), kPluginOk);
    }
    Factory().throws = false;
}

// Widths measured in one run start the next one warm: the editor's canvas keeps them in the
// instance's cache folder.
TEST_F(PluginEditorTest, TheEditorCanvasKeepsStringWidthsInTheCacheFolder)
{
    const ScratchFolder scratch("editor-width-cache");
    const char* previous = std::getenv("XDG_CACHE_HOME");
    const std::string kept = previous != nullptr ? previous : "";
    ::setenv("XDG_CACHE_HOME", scratch.path.c_str(), 1);
    {
        Plugin plugin(&QuietHost);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Editor(plugin, 0), kPluginNoEditor);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(plugin.GetCanvas(), nullptr);
        const std::shared_ptr<UI::StringWidthCache> cache = plugin.GetCanvas()->GetStringWidthCache();
        ASSERT_NE(cache, nullptr);
        EXPECT_TRUE(cache->IsPersistent());
        EXPECT_EQ(std::string(cache->GetFolder().CStr()), (scratch.path / "m/s/").string());
    }
    if (previous != nullptr)
        ::setenv("XDG_CACHE_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}

} // namespace
