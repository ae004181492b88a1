#include "ui/controls/InlineTextEdit.h"
#include "ui/core/Cursor.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"
#include "ui/design/Design.h"
#include "ui/design/DesignGeometry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace UI {

namespace {

String WithoutSpaces(const String& text)
{
    return text.Replace(" ", "");
}

} // namespace

Design::Snapshot Design::TakeSnapshot() const
{
    Snapshot snapshot;
    for (Window* window : initialOrder_) {
        const bool selected = std::find(selection_.begin(), selection_.end(), window) != selection_.end();
        snapshot.windows.push_back({window, {window->GetBounds(), selected}});
    }
    return snapshot;
}

namespace {

// The oldest snapshots go first.
void PushCapped(std::vector<Design::Snapshot>& history, Design::Snapshot snapshot)
{
    history.push_back(std::move(snapshot));
    if (history.size() > Design::kHistoryLimit)
        history.erase(history.begin(), history.end() - static_cast<std::ptrdiff_t>(Design::kHistoryLimit));
}

} // namespace

void Design::PushUndoState()
{
    PushCapped(undo_, TakeSnapshot());
    redo_.clear();
}

void Design::Undo()
{
    ApplyHistory(undo_, redo_);
}

void Design::Redo()
{
    ApplyHistory(redo_, undo_);
}

void Design::ApplyHistory(std::vector<Snapshot>& from, std::vector<Snapshot>& to)
{
    if (from.empty())
        return;
    PushCapped(to, TakeSnapshot());
    const Snapshot snapshot = std::move(from.back());
    from.pop_back();
    RepaintAndEmptySelection();
    for (const auto& [window, state] : snapshot.windows) {
        InvalidateSelectionFrame(window);
        window->SetBoundsRect(state.first);
        if (state.second)
            AddToSelection(window);
    }
}

void Design::ToggleInitialGeometry(bool allWindows)
{
    PushUndoState();
    const std::vector<Window*> windows = allWindows ? initialOrder_ : selection_;
    std::map<Window*, Rect>& store = allWindows ? allStore_ : selectionStore_;
    RepaintSelectionFrames();
    if (!store.empty()) {
        for (Window* window : windows) {
            const auto found = store.find(window);
            if (found != store.end())
                window->SetBoundsRect(found->second);
        }
        store.clear();
    } else {
        for (Window* window : windows) {
            store[window] = window->GetBounds();
            if (const std::optional<Rect> first = GetInitialGeometry(window))
                window->SetBoundsRect(*first);
        }
    }
    AfterGeometryChange(false);
}

void Design::DeleteSelectedWindows()
{
    RepaintSelectionFrames();
    std::vector<Window*> made;
    for (Window* window : selection_)
        if (window->IsDesignCreated())
            made.push_back(window);
    // Each destroyed window leaves the selection and every record through ForgetWindow.
    Frame::Walk walk(*frame_, made);
    for (size_t i = 0; i < walk.Size(); ++i)
        if (walk[i] != nullptr) // not gone with a deleted parent
            delete walk[i];
    if (!made.empty()) {
        undo_.clear();
        redo_.clear();
    }
    OnSelectionChanged();
}

void Design::ToggleNoSelect()
{
    for (Window* window : selection_) {
        const auto found = std::find(noSelect_.begin(), noSelect_.end(), window);
        if (found != noSelect_.end())
            noSelect_.erase(found);
        else
            noSelect_.push_back(window);
    }
    RepaintAndEmptySelection();
    OnSelectionChanged();
    ShowMessage("Toggled no-select state for selected windows");
}

void Design::BeginReparent(const std::vector<Window*>& windows)
{
    if (windows.empty())
        return;
    reparent_ = windows;
    prompt_ = 6;
    UpdateStatus();
}

void Design::Reparent()
{
    RepaintSelectionFrames();
    Window* parent = selection_.front();
    bool moved = false;
    for (Window* window : std::vector<Window*>(reparent_)) {
        if (!window->IsDesignCreated() || window == parent || DesignGeometry::HasAncestorOrSelf(parent, window))
            continue;
        window->SetParent(parent, nullptr);
        const Rect b = window->GetBounds();
        SetWindowRect(window, {b.left, b.top}, {b.right, b.bottom}, 0);
        moved = true;
    }
    prompt_.reset();
    if (moved) {
        ShowMessage(String("Reparented ") + FormatWindowList(reparent_));
        if (aid_ != nullptr)
            aid_->WindowsReparented();
    }
}

String Design::FormatWindowList(const std::vector<Window*>& windows)
{
    String text;
    for (size_t i = 0; i < windows.size(); ++i) {
        if (i > 0 && windows.size() == 2)
            text += " and ";
        else if (i > 0)
            text += i + 1 == windows.size() ? ", and " : ", ";
        text += windows[i]->GetName();
    }
    return text;
}

void Design::LoadLayout()
{
    RepaintSelectionFrames();
    if (Window* root = frame_->GetRootWindow()) {
        Window::DeleteDesignCreatedChildren(root);
        if (!root->LoadOwnLayout()) {
            ShowMessage("LoadLayout failed");
            return;
        }
        ShowMessage(String("Loaded layout from %1.layout").Arg(root->GetLayoutName()));
    } else {
        if (!frame_->LoadLayout()) {
            ShowMessage("LoadLayout failed");
            return;
        }
        ShowMessage(String("Loaded layout from %1.layout").Arg(frame_->GetLayoutName()));
    }
    if (aid_ != nullptr)
        aid_->LayoutLoaded();
    RepaintSelectionFrames();
}

void Design::SaveLayout()
{
    // No modal windows live inside a frame here: only a window of layout role 1 writes its own entry.
    Window* start = selection_.empty() ? frame_->GetRootWindow() : selection_.front();
    Window* owner = nullptr;
    for (Window* up = start; up != nullptr; up = up->GetParent())
        if (!up->GetLayoutName().IsEmpty())
            owner = up;
    Native::PlatformSupportFactory& platform = Native::PlatformSupportFactory::Instance();
    const Native::NativeCursor previous = platform.GetCurrentCursor();
    Cursor::FromKind(1).Apply();
    if (owner != nullptr) {
        const bool saved = owner->SaveLayout(owner->GetLayoutMode() == Window::kLayoutFullDesign);
        ShowMessage(saved ? String("Saved layout to %1.layout").Arg(owner->GetLayoutName())
                          : String("SaveLayout failed"));
    } else if (frame_->GetLayoutName().IsEmpty()) {
        ShowMessage("SaveLayout failed - frame has no layout key");
    } else {
        const bool saved = frame_->SaveLayout();
        ShowMessage(saved ? String("Saved layout to %1.layout").Arg(frame_->GetLayoutName())
                          : String("SaveLayout failed"));
    }
    platform.SetCurrentCursor(previous);
}

bool Design::AskText(String& text)
{
    return RunInlineEdit(*frame_, {100, frame_->GetHeight() - 50}, text, 200);
}

void Design::WalkWindowTree(bool askText, bool forward, bool dump)
{
    if (askText && !dump) {
        String text = lastSearch_;
        if (!AskText(text))
            return;
        lastSearch_ = WithoutSpaces(text);
    }
    std::vector<std::pair<Window*, int>> flat;
    const auto add = [&flat](const auto& self, Window* window, int depth) -> void {
        flat.push_back({window, depth});
        for (Window* child : window->GetChildren())
            self(self, child, depth + 1);
    };
    for (Window* top : frame_->GetTopLevelWindows())
        add(add, top, 0);
    if (dump) {
        for (size_t i = 0; i < flat.size(); ++i) {
            const std::string line = std::to_string(i) + std::string(static_cast<size_t>(flat[i].second) + 1, '\t') +
                                     flat[i].first->GetName().CStr() + "\n";
            std::fputs(line.c_str(), stderr);
        }
        return;
    }
    const size_t count = flat.size();
    if (count == 0)
        return;
    size_t start = 0;
    if (!selection_.empty()) {
        const auto found = std::find_if(flat.begin(), flat.end(),
                                        [this](const auto& entry) { return entry.first == selection_.front(); });
        if (found != flat.end())
            start = static_cast<size_t>(found - flat.begin());
    }
    for (size_t k = 0; k < count; ++k) {
        const size_t index = forward ? (start + k + 1) % count : (count + start - k - 1) % count;
        Window* candidate = flat[index].first;
        if (NameMatches(WithoutSpaces(candidate->GetName()), lastSearch_)) {
            RepaintAndEmptySelection();
            OnSelectionChanged();
            AddToSelection(candidate);
            return;
        }
    }
}

bool Design::NameMatches(const String& name, const String& text)
{
    const std::string n = name.CStr();
    size_t at = 0;
    for (const char c : std::string(text.CStr())) {
        const auto lower = [](char x) { return static_cast<char>(std::tolower(static_cast<unsigned char>(x))); };
        while (at < n.size() && lower(n[at]) != lower(c))
            ++at;
        if (at == n.size())
            return false;
        ++at;
    }
    return true;
}

void Design::DumpWindowTree()
{
    WalkWindowTree(false, false, true);
    ShowMessage("Window tree dumped to debug console");
}

void Design::FindWindowByName()
{
    ShowMessage("Enter search text to find a window by name");
    WalkWindowTree(true, true, false);
}

} // namespace UI
