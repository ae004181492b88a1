// The editor in its host: opcode 28's sub-operations, the key and mouse events the host
// forwards (29, 30), host messages (38) and the editor's life across format changes.
#include "plugincore/Plugin.h"

#include "plugincore/PluginDefinition.h"
#include "plugincore/PluginFactory.h"
#include "plugincore/PluginUICodeToken.h"
#include "plugincore/PluginUIThread.h"
#include "plugincore/TransformBase.h"
#include "plugincore/editor/MainPluginWindow.h"

#include "dsp/element/DSPCommand.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/Element.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "platform/window/X11WindowSystem.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/MessageBox.h"
#include "ui/core/TestAutomation.h"

#include "kvbase/util/CriticalSection.h"

#include <algorithm>

namespace {

// The host names its window by the id its window system gives: a server id on X11, our own
// handle on the headless system.
uint64_t ParentHandle(uint64_t parent)
{
    using namespace Platform::Window;
    WindowSystem& system = WindowSystem::Current();
    if (parent == 0 || dynamic_cast<HeadlessWindowSystem*>(&system) != nullptr)
        return parent;
    return AdoptX11Window(system, static_cast<unsigned long>(parent));
}

} // namespace

int32_t Plugin::RunEditorCall(const std::function<int32_t()>& call)
{
    int32_t status = kPluginUnsupported;
    RunOnUIThread(uiThread_, [&] {
        const Atomic::ScopedLock ui(GetThreadController().GetUILock());
        status = call();
    });
    return status;
}

int32_t Plugin::CreatePluginEditor(uint64_t parent, int32_t width, int32_t height, uint64_t attached,
                                   bool canvasOption, bool diagnostic)
{
    if (editor_)
        return kPluginNoEditor;
    const UI::UICodeScope scope(token_);
    editorThread_ = std::this_thread::get_id();
    editorDiagnostic_ = diagnostic;
    if (diagnostic) {
        capture_.reserve(100000);
        secondMark_ = 1;
    }
    const PluginDefinition& definition = GetDefinition();
    if (!canvas_) {
        TestAutomation::Start(String("PLG:%1").Arg(definition.GetShortName()));
        canvas_ = std::make_unique<UI::Canvas>(definition.GetShortName(), definition.GetVersionNumber(), 0, String(),
                                               String("UI/Layout"), false, GetDataFolder());
        canvas_->SetUICodeToken(token_);
        if (!resourceOverride_.IsEmpty())
            UI::Native::ShowMessageBox(
                static_cast<UI::Native::NativeWindow>(editorWindow_.load()), String("Resource Directory"),
                String("The resource directory is overridden, so resources will be loaded from \"%1\" rather than "
                       "from the resource bundle. To clear this, type \"resourcedir\" with no additional arguments "
                       "into the plugin console, and press enter.")
                    .Arg(resourceOverride_),
                false, 1);
    }
    editorSetup_ = {parent, width, height, attached, canvasOption};
    PluginFactory* factory = GetPluginFactory(&GetHostRecord());
    editor_.reset();
    try {
        if (factory != nullptr)
            editor_.reset(factory->CreateEditor(canvas_.get(), ParentHandle(parent), nullptr, this,
                                                std::make_shared<UI::HostWindowHolder>()));
        if (editor_) {
            editor_->Open();
            UI::Native::HostWindow* host = editor_->GetHostWindow();
            editorWindow_ = host != nullptr && host->GetNativeWindow() != 0 ? host->GetNativeWindow() : parent;
            editor_->CustomHook2();
        }
    } catch (...) {
        // A window that could not be built is no editor.
        editor_.reset();
        editorWindow_ = 0;
    }
    editorDiagnostic_ = false;
    // The host would take a 0 for an editor it can show.
    return editor_ ? kPluginOk : kPluginNoEditor;
}

void Plugin::CloseEditor(bool storeSettings)
{
    if (!editor_)
        return;
    const UI::UICodeScope scope(token_);
    if (storeSettings)
        StorePersistent();
    editorWindow_ = 0;
    editor_.reset();
    editorNotifyPending_ = false;
    retiredTransform_.reset();
    if (DSP::DSPSetBase* set = GetSet())
        set->ServiceUI();
    for (const auto& [element, command] : posted_)
        command->Cancel();
}

void Plugin::RebuildEditor()
{
    rebuildPending_ = false;
    if (!editor_) {
        retiredTransform_.reset();
        return;
    }
    const EditorSetup setup = editorSetup_;
    CloseEditor(false);
    LoadPersistent();
    if (savedForRebuild_.valid) {
        SetState(static_cast<uint32_t>(savedForRebuild_.bytes.size()), savedForRebuild_.bytes.data());
        savedForRebuild_ = {};
    }
    CreatePluginEditor(setup.parent, setup.width, setup.height, setup.attached, setup.canvasOption, false);
}

bool Plugin::PostEditorMessage(unsigned code, uint8_t data)
{
    // The editor goes on the UI thread; the host window's handle is what a post reaches.
    if (editorWindow_.load() == 0)
        return false;
    return Platform::Window::WindowSystem::Current().Post(static_cast<Platform::Window::Handle>(editorWindow_.load()),
                                                         UI::MainPluginWindow::GetCustomMessage(), code, data);
}

void Plugin::OnStateChanged()
{
    if (editorWindow_.load() == 0 || editorNotifyPending_.exchange(true))
        return;
    if (!PostEditorMessage(0, 0))
        editorNotifyPending_ = false;
}

int32_t Plugin::HandleEditorCall(KvEditorRecord& record)
{
    const PluginDefinition& d = GetDefinition();
    switch (record.subOperation) {
    case 0:
        return CreatePluginEditor(record.parent, record.frameWidth, record.frameHeight, record.attachedWindow,
                                  record.canvasOption != 0, record.diagnostic != 0);
    case 1:
        CloseEditor(true);
        return kPluginOk;
    case 2: case 3: case 4:
        return kPluginOk;
    case 5:
        record.canClose = editor_ ? (editor_->CanClose() ? 1 : 0) : 1;
        return kPluginOk;
    case 6:
        record.nativeWindow = editorWindow_.load();
        return kPluginOk;
    case 7:
        record.handled = editor_ && editor_->HandleNativeMessage(record.message, record.first,
                                                                 static_cast<int64_t>(record.second))
                             ? 1
                             : 0;
        return kPluginOk;
    case 8:
        if (editor_)
            editor_->SetFrameSize(UI::Size {record.frameWidth, record.frameHeight});
        return kPluginOk;
    case 9:
        if (editor_)
            editor_->SetHostSize(record.hostWidth, record.hostHeight);
        return kPluginOk;
    case 10: {
        auto clamp = [](int32_t value, checked_value<int32_t> low, checked_value<int32_t> high) {
            float v = static_cast<float>(value);
            if (low.IsValid())
                v = std::max(v, static_cast<float>(low.Value()));
            if (high.IsValid())
                v = std::min(v, static_cast<float>(high.Value()));
            return static_cast<int32_t>(v);
        };
        record.hostWidth = clamp(record.hostWidth, d.GetMinEditorWidth(), d.GetMaxEditorWidth());
        record.hostHeight = clamp(record.hostHeight, d.GetMinEditorHeight(), d.GetMaxEditorHeight());
        return kPluginOk;
    }
    case 11:
        record.canClose = 1;
        record.outValue = 0;
        return kPluginOk;
    default:
        return kPluginUnsupported;
    }
}

bool Plugin::HandleKeyEvent(KvKeyRecord& record)
{
    UI::Frame* frame = editor_ ? editor_->GetFrame() : nullptr;
    const bool handled = frame != nullptr && frame->DispatchKeyEvent(static_cast<int>(record.kind),
                                                                     static_cast<int>(record.key),
                                                                     static_cast<int>(record.value & 0xFF),
                                                                     record.word, record.flag != 0);
    record.handled = handled ? 1 : 0;
    return handled;
}

bool Plugin::HandleMouseEvent(KvMouseRecord& record)
{
    UI::Frame* frame = editor_ ? editor_->GetFrame() : nullptr;
    if (frame == nullptr) {
        record.handled = 0;
        return false;
    }
    const UI::Point point = record.useCurrentPosition != 0 ? frame->GetMousePosition() : UI::Point {record.x, record.y};
    const bool handled =
        frame->DispatchMouseEvent(static_cast<int>(record.type), point, record.modifiers, record.wheel);
    record.handled = handled ? 1 : 0;
    return handled;
}

int32_t Plugin::HandleHostMessage(uint32_t side, uint32_t code, uint64_t first, uint64_t second)
{
    if (code == 0x8070A002u)
        return kPluginOk;
    // The DSP root handles no host message in this product; an open editor may.
    if (side == 1 && editor_ && editor_->CustomHook1(static_cast<int>(code), first, static_cast<int64_t>(second)))
        return kPluginOk;
    return kPluginUnsupported;
}
