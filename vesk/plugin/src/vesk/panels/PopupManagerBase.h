#pragma once

#include <cstdint>
#include <map>

namespace UI {

class VeskPopupWindow;

// What the product popups need of the editor's popup manager: one popup per slot, shown and
// hidden only through it. The root view holds the manager. UI thread only.
class PopupManagerBase {
public:
    virtual ~PopupManagerBase() = default;
    // False, registering nothing, for a slot already taken or a popup already registered.
    virtual bool RegisterPopup(uint32_t index, VeskPopupWindow* popup) = 0;
    virtual void UnregisterPopup(VeskPopupWindow* popup) = 0;
    virtual void ShowPopup(uint32_t index) = 0;
    virtual void ClosePopup(uint32_t index) = 0;
    virtual bool IsPopupVisible(uint32_t index) const = 0;
};

// The show and hide steps every popup manager takes: showing one popup hides the other visible
// ones (the exempt slot apart), then shows, raises and tells the popup and hands its tab order to
// the frame; hiding hides and tells it. Shown and hidden popups are left as they are.
class BasicPopupManager : public PopupManagerBase {
public:
    explicit BasicPopupManager(uint32_t exemptIndex = 33) : exempt_(exemptIndex) {}

    bool RegisterPopup(uint32_t index, VeskPopupWindow* popup) override;
    void UnregisterPopup(VeskPopupWindow* popup) override;
    void ShowPopup(uint32_t index) override;
    void ClosePopup(uint32_t index) override;
    bool IsPopupVisible(uint32_t index) const override;
    VeskPopupWindow* GetPopup(uint32_t index) const;

private:
    void Hide(VeskPopupWindow* popup);

    uint32_t exempt_;
    std::map<uint32_t, VeskPopupWindow*> popups_;
};

} // namespace UI
