#pragma once

#include "vesk/plugin/PluginDefinitionImpl.h"

#include "plugincore/PluginFactory.h"

// The product's factory: its identity record, the DSP root of each instance, the palettes and
// the editor window.
class PluginFactoryImpl : public PluginFactory {
public:
    PluginDefinition* GetDefinition() override { return &definition_; }
    DSP::TransformBase* CreateTransform(Plugin* instance) override;
    std::unique_ptr<PluginEditorHost> CreateEditorHost(Plugin& instance) override;
    void InstallPalettes(UI::Canvas* canvas) override;
    UI::MainPluginWindow* CreateEditor(UI::Canvas* canvas, uint64_t parent, const void* topLeft, Plugin* instance,
                                       std::shared_ptr<UI::HostWindowHolder> holder) override;

private:
    PluginDefinitionImpl definition_;
};
