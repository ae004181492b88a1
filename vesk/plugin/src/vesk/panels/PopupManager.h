#pragma once

#include "kvbase/util/Object.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <array>
#include <set>
#include <vector>

namespace UI {

class Frame;
class VeskController;
class Window;

// What the manager asks of a popup window beside showing and hiding it.
class PopupWindowInterface {
public:
    virtual void OnPopupShown() = 0;
    virtual void OnPopupHidden() = 0;
    // The popup's keyboard-focus windows, in tab order.
    virtual std::vector<Window*> GetFocusWindows() const = 0;

protected:
    ~PopupWindowInterface() = default;
};

// What the manager asks of the root view: to remember the focused window before a popup shows.
class PopupRootView {
public:
    virtual void OnPopupVisibilityChanged() = 0;

protected:
    ~PopupRootView() = default;
};

// The editor's popup windows under 36 fixed indices: at most one shown at a time (index 33
// aside), groups closed with the panels they belong to, and every change announced. Acts only
// while the root controller has its root view. A popup leaves its slot when it is destroyed.
// UI thread only.
class PopupManager : public Object {
public:
    static constexpr int kCount = 36;
    static constexpr int kUnmanaged = 33;

    explicit PopupManager(VeskController* rootController);
    ~PopupManager() override;

    boost::signals2::signal<void(int)> PopupShown;
    boost::signals2::signal<void(int)> PopupClosed;
    boost::signals2::signal<void(bool)> Popup0Changed;
    boost::signals2::signal<void(bool)> Popup1Changed;
    boost::signals2::signal<void(bool)> Popup2Changed;
    boost::signals2::signal<void(bool)> Popup3Changed;
    boost::signals2::signal<void(bool)> Popup12Changed;
    boost::signals2::signal<void(int, bool)> EffectPopupChanged;

    // The first registration at an index wins; a window registered already is ignored.
    void RegisterPopup(int index, Window* window);
    // Frees the window's slot; nothing for a window not registered.
    void UnregisterPopup(Window* window);
    Window* GetPopup(int index) const;
    void SetPopupVisible(int index, bool visible, bool protect33);
    // True when it was shown already; false for an empty or unknown index.
    bool ShowPopup(int index);
    void TogglePopup(int index);
    void ClosePopup(int index);
    void ClosePopupGroup(int group);
    void CloseAllPopups();
    std::set<Frame*> OpenPopupIds() const;

private:
    bool HasRootView() const;
    void FireOwnSignal(int index, bool visible);
    void CloseQuietly(int index);

    std::array<Window*, kCount> popups_ {};
    std::array<boost::signals2::scoped_connection, kCount> destroyed_;
    VeskController* rootController_;
};

} // namespace UI
