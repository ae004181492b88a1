#pragma once

#include "vesk/panels/VeskPopupWindow.h"

#include <cstdint>

namespace UI {

class PixmapButton;
class PixmapCheckBox;

// The full-size welcome screen: three picture buttons to the sounds, the tutorials and the
// manual, Skip, and "Show at Start". It opens by itself on the first start of the editor, then
// only while "Show at Start" is ticked. Popup 34. UI thread only.
class SimpleTutorialPopup : public VeskPopupWindow {
public:
    static constexpr uint32_t kIndex = 34;
    static constexpr const char* kShowAtStartSetting = "SimpleTutorialShowAtStart";

    SimpleTutorialPopup(Frame* frame, Window* parent, const String& name, VeskController* controller);
    ~SimpleTutorialPopup() override;

    // Once, at the editor's start; true when it showed the popup.
    bool ShowAtStartIfWanted();
    void StoreShowAtStart();
    void ResetShowAtStart();
    // Closing leads to the preset browser.
    void OnCloseRequested() override;

    PixmapCheckBox* GetShowAtStartCheckBox() const { return showAtStart_; }
    PixmapButton* GetContentButton() const { return content_; }
    PixmapButton* GetVideosButton() const { return videos_; }
    PixmapButton* GetDocsButton() const { return docs_; }
    PixmapButton* GetSkipButton() const { return skip_; }

private:
    PixmapCheckBox* showAtStart_ = nullptr;
    PixmapButton* content_ = nullptr;
    PixmapButton* videos_ = nullptr;
    PixmapButton* docs_ = nullptr;
    PixmapButton* skip_ = nullptr;
};

} // namespace UI
