#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"
#include "ui/core/HostWindowStyle.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/platform/KeyboardMessageHandler.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace UI {

class Frame;
class ModalWindowGuard;
class MessageBoxScope;

namespace Native {
class HostWindow;
namespace Dialog {
class Shell;
}
} // namespace Native

// What a modal dialog shell expects of the root window of the frame it shows. The owner connects
// Accepted and Cancelled to the shell's Accept and Cancel.
class DialogWindow {
public:
    boost::signals2::signal<void()> Accepted;
    boost::signals2::signal<void()> Cancelled;

    virtual ~DialogWindow() = default;
    // The shell hands itself over before each showing.
    virtual void OnAttach(Native::Dialog::Shell*) {}
    // Before each showing, with the owner.
    virtual void OnShow(Native::NativeWindow) {}
    // The dialog is being cancelled (Cancel, Escape, the window manager's close).
    virtual void OnCancel() {}
    // Accept ends the dialog only when this agrees.
    virtual bool CanClose() { return true; }
};

namespace Native::Dialog {

// The edges a user drags, numbered as the classic sizing message numbers them.
enum class SizingEdge { Left = 1, Right, Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight };

struct SizeLimits {
    std::optional<int32_t> minWidth, minHeight, maxWidth, maxHeight;
};

// The proposed window rectangle with the client-size limits applied by moving the dragged sides:
// minimum width, minimum height, maximum width, maximum height in turn. frameWidth and
// frameHeight are how much the window is larger than its client area.
Rect LimitSizingRect(Rect proposed, SizingEdge edge, const SizeLimits& limits, int frameWidth, int frameHeight);
// A window rectangle centred on the owner's (integer halves), then moved into the work area.
Rect CentreOnOwner(const Rect& window, const Rect& owner, const Rect& workArea);

// Shows a frame as a modal dialog: an owned window, centred on the owner within the work area
// when asked, runs its own loop until Accept or Cancel while every other window of the program
// takes no input. Escape (when the frame leaves it) and the window manager's close cancel unless
// close-locked. The window tree and the host window live from one showing to the next. UI thread.
class Shell : private KeyboardMessageHandler {
public:
    // The shell's host window adopts the frame.
    Shell(std::unique_ptr<Frame> frame, NativeWindow owner, const String& name, const String& title,
          const HostWindowStyle& style, const Rect& client, bool centre);
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;
    ~Shell() override;

    // Called in each showing once the dialog is up, before its loop runs.
    std::function<void(Shell&)> onShown;

    // True when ended by Accept, false when cancelled; false at once while already running. A
    // given owner replaces the stored one.
    bool ShowModal(std::optional<NativeWindow> owner = std::nullopt);
    // Ends the dialog, result kept, unless the window's CanClose refuses.
    void Accept();
    // Result false, the window's OnCancel, then the dialog ends.
    void Cancel();

    bool IsRunning() const { return running_; }
    void SetCloseLocked(bool locked) { closeLocked_ = locked; }
    bool IsCloseLocked() const { return closeLocked_; }
    void SetSizeLimits(const SizeLimits& limits) { limits_ = limits; }
    const SizeLimits& GetSizeLimits() const { return limits_; }
    Frame* GetFrame() const { return frame_; }
    DialogWindow* GetDialogWindow() const { return window_; }
    HostWindow* GetHostWindow() const { return host_.get(); }
    NativeWindow GetOwner() const { return owner_; }
    // The dialog's last place on the screen; empty before the first showing.
    Rect GetWindowRect() const { return windowRect_; }

private:
    bool HandleKey(int phase, int type, int key, int rawKey, unsigned modifiers, bool repeat,
                   bool& passToHost) override;
    Rect PlaceWindow() const;
    void End();

    String name_;
    Frame* frame_;
    DialogWindow* window_;
    HostWindowStyle style_;
    std::unique_ptr<HostWindow> host_;
    NativeWindow owner_;
    String title_;
    Rect rect_;
    bool centre_;
    SizeLimits limits_;
    Rect windowRect_ {0, -1, 0, -1};
    std::unique_ptr<ModalWindowGuard> modalLock_;
    boost::signals2::scoped_connection closeConnection_;
    bool running_ = false;
    bool result_ = true;
    bool closeLocked_ = false;
};

} // namespace Native::Dialog
} // namespace UI
