#pragma once

#include "plugincore/PluginRecords.h"

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <memory>

class Plugin;
class PluginDefinition;
class PluginEditorHost;

namespace DSP {
class TransformBase;
}

namespace UI {
class Canvas;
class MainPluginWindow;
class HostWindowHolder;
} // namespace UI

// The host's creation arguments, exactly as the creation record carried them.
struct PluginCreationArgs {
    PluginCoreCallbackFn host = nullptr;
    uint64_t hostReference = 0;
    String hostText;
    KvHostRecord hostRecord {};
    float sampleRate = 44100.0f;
    int32_t channelFormat = 1;
    uint32_t reserved = 0;
    uint32_t diagnostic = 0;
};

// Where the product's objects are made: identity, instances, their DSP root and the editor.
// One per process (GetPluginFactory); creations run under the callers' instance locks.
class PluginFactory {
public:
    PluginFactory() = default;
    PluginFactory(const PluginFactory&) = delete;
    PluginFactory& operator=(const PluginFactory&) = delete;
    virtual ~PluginFactory() = default;

    virtual PluginDefinition* GetDefinition() = 0;
    virtual DSP::TransformBase* CreateTransform(Plugin* instance) = 0;
    virtual void InstallPalettes(UI::Canvas* canvas) = 0;
    // The product's editor window (a null when none could be made); the caller owns it.
    virtual UI::MainPluginWindow* CreateEditor(UI::Canvas* canvas, uint64_t parent, const void* topLeft,
                                               Plugin* instance, std::shared_ptr<UI::HostWindowHolder> holder) = 0;
    // The instance's window side (the editor library's CanvasEditorHost), made first thing in
    // the instance's construction: it may keep the instance but not call it yet. None, the
    // default, leaves the instance without a UI timer and without an editor.
    virtual std::unique_ptr<PluginEditorHost> CreateEditorHost(Plugin& instance);
    // Null when construction fails; the failure is the caller's to report.
    virtual Plugin* CreatePlugin(const PluginCreationArgs& args);
};

// The process-wide factory (the product defines it). The host record is not used. Any thread.
PluginFactory* GetPluginFactory(const KvHostRecord* host);
PluginDefinition* GetPluginDefinition(const KvHostRecord* host);
