/*
 * Makes the product's objects for the plug-in framework: the DSP root, the editor host and the
 * editor window. One shared factory serves the whole process, and both free functions at the end
 * lead to it.
 */
#include "vesk/plugin/PluginFactoryImpl.h"

#include "vesk/plugin/MainWindow.h"
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/plugin/Transform.h"
#include "vesk/widgets/RegisterWidgetTypes.h"

#include "plugincore/editor/CanvasEditorHost.h"

#include "ui/core/Canvas.h"

#include <new>

DSP::TransformBase* PluginFactoryImpl::CreateTransform(Plugin* instance)
{
    // Null when the memory for the object cannot be had; an exception thrown inside the
    // constructor still passes through.
    return new (std::nothrow) DSP::Transform(instance);
}

std::unique_ptr<PluginEditorHost> PluginFactoryImpl::CreateEditorHost(Plugin& instance)
{
    return std::make_unique<CanvasEditorHost>(instance);
}

void PluginFactoryImpl::InstallPalettes(UI::Canvas* canvas)
{
    if (canvas != nullptr)
        UI::PrepareCanvas(*canvas);
}

UI::MainPluginWindow* PluginFactoryImpl::CreateEditor(UI::Canvas* canvas, uint64_t parent, const void* topLeft,
                                                      Plugin* instance, std::shared_ptr<UI::HostWindowHolder> holder)
{
    // Palettes and widget types go in before the window exists. A null canvas skips both, and
    // MainWindow accepts one.
    InstallPalettes(canvas);
    if (canvas != nullptr)
        RegisterWidgetTypes(canvas->GetWindowFactory());
    return new UI::MainWindow(canvas, static_cast<UI::Native::NativeWindow>(parent),
                              static_cast<const UI::Point*>(topLeft), instance, std::move(holder));
}

PluginFactory* GetPluginFactory(const KvHostRecord* /*host*/)
{
    // A function-local static: hosts may scan on several threads at once.
    static PluginFactoryImpl factory;
    // The caller does not own this pointer and must not delete it.
    return &factory;
}

PluginDefinition* GetPluginDefinition(const KvHostRecord* host)
{
    return GetPluginFactory(host)->GetDefinition();
}
