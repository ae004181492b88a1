#pragma once

#include "ui/platform/HostWindowBase.h"

#include <memory>
#include <utility>
#include <vector>

namespace UI {
class Font;
}

namespace UI::Native {

class DIBSection;

// The host window over the process's window system: its procedure turns every message into a
// call on the frame, inside the code token's lock and a UI-code scope. A handler may delete the
// host window while its procedure runs: the frame and drawing context then go when the
// outermost message is done. UI thread only.
class HostWindowNative final : public HostWindowBase {
public:
    HostWindowNative(Canvas* canvas, const String& name, std::unique_ptr<Frame> frame,
                     std::shared_ptr<Util::ConfigFile> settings);
    ~HostWindowNative() override;

    void Close() override;
    void RequestClose() override;
    void RequestUpdate() override;
    String GetTitle() const override;
    void SetTitle(const String& title, bool modified) override;
    void SetResizable(bool resizable, bool force) override;
    void SetTopmost(bool topmost, bool force) override;
    std::optional<double> GetRefreshRate() const override;
    void SetWindowRect(int x, int y, int width, int height) override;
    Rect GetOuterRect() const override;
    FrameExtents GetFrameExtents() const override;
    bool HasWindowManager() const override;
    Rect GetNormalRect() const override;
    Point GetClientScreenOrigin() const override;
    Point GetTopLevelClientOrigin() const override;
    void SetMaximized(bool maximized) override;
    void Minimize() override;
    void Restore() override;
    void Show(bool activate) override;
    void Hide() override;
    void BringToFront(bool show, bool activate) override;
    void SetTakesOutsidePresses(bool on) override;
    void SendToBack(bool show, bool activate) override;
    bool IsActive() const override;

    // The message-by-message handling; the procedure calls it with the lock held.
    int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam);

    // What the procedure keeps of its host window across a message.
    struct Dispatch;

protected:
    void CreateNativeWindow(NativeWindow owner, NativeWindow parent, const String& title) override;
    void DestroyNativeWindow(bool destroy) override;
    void UpdateWindowRect() override;
    void UpdateClientRect() override;
    void SizeLimitsChanged() override;

private:
    int64_t DefaultPath(uint32_t message, uint64_t wParam, int64_t lParam);
    int64_t OnKey(uint32_t message, uint64_t wParam, int64_t lParam);
    int64_t OnMouse(uint32_t message, uint64_t wParam, int64_t lParam);
    int64_t OnMinMaxInfo(int64_t lParam);
    int64_t OnOwnerDraw(uint32_t message, uint64_t wParam, int64_t lParam);
    // The frame's accessibility tree for OBJID_CLIENT.
    int64_t OnGetObject(int64_t lParam);
    // Keeps the caption of the window a combo box's list drops from active while the list has the
    // keys.
    int64_t OnCaptionActivate(uint64_t wParam, int64_t lParam);
    int64_t ForwardKey(NativeWindow target, uint32_t message, uint64_t wParam, int64_t lParam);
    // The menu bar's band: each title's columns, its drawing, and a press on a title that opens
    // its popup and sends the chosen command as WM_COMMAND.
    std::vector<std::pair<int, int>> MenuBandTitleSpans();
    void PaintMenuBand();
    bool OnMenuBandMouse(uint32_t message, const Point& point);
    // The keyboard way in, where the key found no taker: F10, or Alt pressed and released alone.
    bool EntersMenuBand(int type, int key, unsigned modifiers) const;
    // The band's own loop from a title: Left and Right walk the titles round, Down, Up, Enter or
    // Space open the lit title's popup, Escape, F10 or Alt leave; a press ends it and goes on
    // to where it was made. A popup's Left and Right walk on to the next title's popup.
    void RunMenuBand(int title, bool open, bool fromKeyboard);
    int NextMenuBandTitle(int title, int step) const;

    static constexpr int kMenuBandPadding = 8;
    static constexpr uint32_t kMenuBandBackground = 0xFFF2F2F2;
    static constexpr uint32_t kMenuBandLine = 0xFFD0D0D0;

    std::shared_ptr<Dispatch> dispatch_;
    bool mouseTracking_ = false;
    std::unique_ptr<DIBSection> band_;
    std::unique_ptr<Font> bandFont_;
    int openTitle_ = -1;
    // Alt went down and nothing else followed yet: its release enters the band.
    bool altAlone_ = false;
    bool takesOutsidePresses_ = false;
};

} // namespace UI::Native
