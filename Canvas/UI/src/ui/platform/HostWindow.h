#pragma once

#include "kvbase/util/String.h"
#include "ui/core/Geometry.h"
#include "ui/platform/PlatformSupportFactory.h"

#include <memory>
#include <set>
#include <optional>

namespace Util {
class ConfigFile;
}

namespace UI {

class Canvas;
class Frame;

namespace Native {

// A native window that carries one frame. This one is headless: bounds, owner, title and
// visibility live in memory. UI thread only.
class HostWindow {
public:
    HostWindow(Canvas* canvas, const String& name, NativeWindow owner, std::shared_ptr<Util::ConfigFile> settings);
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    ~HostWindow();

    // Opens the native window owned by owner at rect (screen coordinates) with the title.
    bool Open(NativeWindow owner, const Rect& rect, const String& title, bool popup);
    void SetOwner(NativeWindow owner) { owner_ = owner; }
    void SetBounds(int x, int y, int width, int height) { bounds_ = {x, x + width - 1, y, y + height - 1}; }
    void SetTitle(const String& title) { title_ = title; }
    void ShowWithoutActivating() { shown_ = true; }
    void Show() { shown_ = true; }
    void Hide() { shown_ = false; }
    bool IsShown() const { return shown_; }
    NativeWindow GetNativeWindow() const { return native_; }
    Frame* GetFrame() const { return frame_.get(); }
    void SetMinimumClientSize(int width, int height) { minimumClient_ = Size {width, height}; }

    String GetName() const { return name_; }
    String GetTitle() const { return title_; }
    Rect GetBounds() const { return bounds_; }
    NativeWindow GetOwner() const { return owner_; }
    std::optional<Size> GetMinimumClientSize() const { return minimumClient_; }
    const std::shared_ptr<Util::ConfigFile>& GetSettings() const { return settings_; }

    // What the frame asks of its host window. Updates are counted; the native window's own
    // coalescing comes with the platform windows.
    void RequestUpdate() { ++updateRequests_; }
    int UpdateRequests() const { return updateRequests_; }
    void ClearPendingUpdate() {}
    void DirtyRectAdded(const Rect&) {}
    bool IsMouseOver() const { return mouseOver_; }
    void SetMouseOver(bool over) { mouseOver_ = over; }
    void SetAcceptedDropFormats(const std::set<String>& formats) { dropFormats_ = formats; }
    const std::set<String>& GetAcceptedDropFormats() const { return dropFormats_; }

private:
    String name_;
    NativeWindow owner_;
    NativeWindow native_;
    std::shared_ptr<Util::ConfigFile> settings_;
    std::unique_ptr<Frame> frame_;
    Rect bounds_;
    String title_;
    bool shown_ = false;
    std::optional<Size> minimumClient_;
    int updateRequests_ = 0;
    bool mouseOver_ = false;
    std::set<String> dropFormats_;
};

} // namespace Native
} // namespace UI
