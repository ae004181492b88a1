// The editor in its host: opcode 28's sub-operations, the key and mouse events the host
// forwards (29, 30), host messages (38) and the editor's life across format changes. The
// windows themselves are the window side's (PluginEditorHost).
#include "plugincore/Plugin.h"

#include "plugincore/PluginDefinition.h"
#include "plugincore/PluginOperations.h"
#include "plugincore/TransformBase.h"

#include "dsp/element/DSPCommand.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/Element.h"

#include "kvbase/util/threads/CriticalSection.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

namespace {

// Inside UI code for its lifetime (also when left by an exception).
class UICode {
public:
    // Keeps only a reference, so the host object must outlive the guard.
    explicit UICode(PluginEditorHost& host) : host_(host) { host_.EnterUICode(); }
    // A copy would call LeaveUICode a second time for one EnterUICode.
    UICode(const UICode&) = delete;
    UICode& operator=(const UICode&) = delete;
    ~UICode() { host_.LeaveUICode(); }

private:
    PluginEditorHost& host_;
};

} // namespace

int32_t Plugin::RunEditorCall(const std::function<int32_t()>& call)
{
    // Stays the answer if the UI thread never runs the call. The lambda writes this local by
    // reference, so RunOnUIThread must not return while the lambda can still run.
    int32_t status = kPluginUnsupported;
    RunOnUIThread([&] {
        const Atomic::ScopedLock ui(GetThreadController().GetUILock());
        status = call();
    });
    return status;
}

int32_t Plugin::CreatePluginEditor(uint64_t parent, int32_t width, int32_t height, uint64_t attached, bool canvasOption,
                                   bool diagnostic)
{
    // Without a window side there is no toolkit to make one.
    if (!editorHost_ || editorHost_->HasEditor())
        return kPluginNoEditor;
    // From here to the return counts as UI code, including the failure path that destroys a
    // half-built window.
    const UICode scope(*editorHost_);
    editorThread_ = std::this_thread::get_id();
    // Raised only while this call opens the window; it is lowered again below after success and
    // failure alike.
    editorDiagnostic_ = diagnostic;
    if (diagnostic) {
        // The capture is shared data, so the reservation and the mark change under its lock. Room
        // for 100000 entries is made now to avoid regrowing during the capture.
        const Atomic::ScopedLock guard(&captureLock_);
        capture_.reserve(100000);
        secondMark_ = 1;
    }
    editorHost_->PrepareCanvas(editorWindow_.load(), ResourceOverride());
    // Kept so that RebuildEditor can open the editor again with the same parent, size and options.
    editorSetup_ = {parent, width, height, attached, canvasOption};
    try {
        // An empty result means no window: the handle is left alone, OnEditorOpened is not called,
        // and the return below asks the host side whether an editor exists.
        if (const std::optional<uint64_t> window = editorHost_->OpenEditor(parent, attached, canvasOption)) {
            editorWindow_ = *window;
            editorHost_->OnEditorOpened();
        }
    } catch (...) {
        // A window that could not be built is no editor; the host hears only status 7, so the
        // reason goes to the log.
        LogEditorFailure(std::current_exception());
        editorHost_->DestroyEditor();
        editorWindow_ = 0;
    }
    editorDiagnostic_ = false;
    // The host would take a 0 for an editor it can show.
    return editorHost_->HasEditor() ? kPluginOk : kPluginNoEditor;
}

void Plugin::LogEditorFailure(const std::exception_ptr& failure) const
{
    // Kept for a thrown value not derived from std::exception; rethrowing is the only way to get
    // at the type behind an exception_ptr, and both handlers keep it from leaving.
    std::string what = "an exception of unknown type";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "%s: the editor could not be built: %s\n", GetDefinition().GetShortName().CStr(),
                 what.c_str());
}

void Plugin::CloseEditor(bool storeSettings)
{
    if (!HasEditor())
        return;
    const UICode scope(*editorHost_);
    // Settings are stored while the editor still exists. RebuildEditor passes false and so skips
    // this step.
    if (storeSettings)
        StorePersistent();
    // Zeroed before the window is destroyed, so PostEditorMessage and OnStateChanged see no editor
    // from here on and stop posting to it.
    editorWindow_ = 0;
    editorHost_->DestroyEditor();
    // A notice still pending for the old window would otherwise make OnStateChanged skip its posts
    // for the next one.
    editorNotifyPending_ = false;
    retiredTransform_.reset();
    if (DSP::DSPSetBase* set = GetSet())
        set->ServiceUI();
    for (const auto& [element, command] : posted_)
        command->Cancel();
}

void Plugin::RebuildEditor()
{
    // Cleared first, so the request counts as served even when no editor is open and only the
    // retired transform is released.
    rebuildPending_ = false;
    if (!HasEditor()) {
        retiredTransform_.reset();
        return;
    }
    const EditorSetup setup = editorSetup_;
    CloseEditor(false);
    LoadPersistent();
    // The saved state goes in after LoadPersistent, so it has the last word, and before the editor
    // opens. It is then emptied so that a later rebuild does not apply it again.
    if (savedForRebuild_.valid) {
        SetState(static_cast<uint32_t>(savedForRebuild_.bytes.size()), savedForRebuild_.bytes.data());
        savedForRebuild_ = {};
    }
    CreatePluginEditor(setup.parent, setup.width, setup.height, setup.attached, setup.canvasOption, false);
}

bool Plugin::PostEditorMessage(unsigned code, uint8_t data)
{
    // The editor goes on the UI thread; the host window's handle is what a post reaches.
    const uint64_t window = editorWindow_.load();
    if (window == 0)
        return false;
    return editorHost_ && editorHost_->PostEditorMessage(window, code, data);
}

void Plugin::OnStateChanged()
{
    // The exchange lets one caller through: of two changes in a row the first posts, and the
    // second finds the flag set and returns. The window is tested first so that the flag is not
    // raised without an editor.
    if (editorWindow_.load() == 0 || editorNotifyPending_.exchange(true))
        return;
    // A failed post delivers nothing, so the flag is lowered again to let the next change try.
    if (!PostEditorMessage(0, 0))
        editorNotifyPending_ = false;
}

int32_t Plugin::HandleEditorCall(KvEditorRecord& record)
{
    const PluginDefinition& d = GetDefinition();
    switch (static_cast<EditorOperation>(record.subOperation)) {
    case EditorOperation::Open:
        return CreatePluginEditor(record.parent, record.frameWidth, record.frameHeight, record.attachedWindow,
                                  record.canvasOption != 0, record.diagnostic != 0);
    case EditorOperation::Close:
        CloseEditor(true);
        return kPluginOk;
    case EditorOperation::Hook2:
    case EditorOperation::Hook3:
    case EditorOperation::Hook4:
        return kPluginOk;
    case EditorOperation::CanClose:
        // With no editor open there is nothing to object, so the answer is 1.
        record.canClose = HasEditor() ? (editorHost_->CanCloseEditor() ? 1 : 0) : 1;
        return kPluginOk;
    case EditorOperation::NativeWindow:
        record.nativeWindow = editorWindow_.load();
        return kPluginOk;
    case EditorOperation::NativeMessage:
        // HasEditor comes first, so editorHost_ is not used without an editor; handled is then 0
        // and the status still kPluginOk.
        record.handled = HasEditor() && editorHost_->HandleNativeMessage(record.message, record.first,
                                                                         static_cast<int64_t>(record.second))
                             ? 1
                             : 0;
        return kPluginOk;
    case EditorOperation::SetFrameSize:
        if (HasEditor())
            editorHost_->SetFrameSize(record.frameWidth, record.frameHeight);
        return kPluginOk;
    case EditorOperation::SetHostSize:
        if (HasEditor())
            editorHost_->SetHostSize(record.hostWidth, record.hostHeight);
        return kPluginOk;
    case EditorOperation::ClampHostSize: {
        // The lower limit is applied before the upper, so the upper wins if they cross: 500 with
        // limits 600 and 400 becomes 600 and then 400. An invalid limit is skipped.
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
    case EditorOperation::CloseQuery:
        // Answers yes whether or not an editor is open, without asking it as CanClose does.
        record.canClose = 1;
        record.outValue = 0;
        return kPluginOk;
    default:
        return kPluginUnsupported;
    }
}

bool Plugin::HandleKeyEvent(KvKeyRecord& record)
{
    // With a window side the record is its to fill in; without one, handled is cleared here so the
    // host does not read a stale value.
    if (editorHost_)
        return editorHost_->HandleKeyEvent(record);
    record.handled = 0;
    return false;
}

bool Plugin::HandleMouseEvent(KvMouseRecord& record)
{
    if (editorHost_)
        return editorHost_->HandleMouseEvent(record);
    record.handled = 0;
    return false;
}

int32_t Plugin::HandleHostMessage(PluginSide side, uint32_t code, uint64_t first, uint64_t second)
{
    // This code is acknowledged at once and reaches neither the transform nor the editor.
    if (code == 0x8070A002u)
        return kPluginOk;
    // Both results are computed before they are combined, so the editor still gets a UI-side
    // message that the transform has already handled. One taker is enough for kPluginOk.
    const bool root = transform_->HandleHostMessage(side, code, first, second);
    const bool editor = side == PluginSide::UI && HasEditor() && editorHost_->HandleHostMessage(code, first, second);
    return root || editor ? kPluginOk : kPluginUnsupported;
}
