#pragma once

#include "vesk/panels/VeskPopupWindow.h"

#include <cstdint>

namespace UI {

class Bitmap;
class VeskProperCheckBox;

// The two notices that point to more content: sentences with links to the product's pages
// (addresses from the settings) and a "Don't show this again" box whose state goes to the store.
// The editor never opens them by itself. UI thread only.
class ContentNotice : public VeskPopupWindow {
public:
    Bitmap* GetLogo() const { return logo_; }
    VeskProperCheckBox* GetDontShowCheckBox() const { return dontShow_; }

protected:
    // One child of a notice: a text, a link (to the page the setting names) or the introduction.
    struct Piece {
        enum Kind { Intro, Words, Link } kind;
        const char* name;
        const char* text;
        const char* pageSetting = nullptr; // links only
        int tabKey = 0;                    // links only; 0 for none
        bool saved = true;                 // false: the layout does not record it
    };
    // A window that continues its predecessor's line, `gap` pixels after its last column.
    struct LineUp {
        const char* window;
        const char* after;
        int gap;
    };

    ContentNotice(Frame* frame, Window* parent, const String& name, VeskController* controller, uint32_t index);
    // Builds the children in order, the check box (tab key checkBoxKey) writing dontShowSetting,
    // loads the layout, lines the sentences up and shows the logo.
    void Build(const Piece* pieces, size_t count, int checkBoxKey, const char* dontShowSetting, const char* layout,
               const LineUp* lineUps, size_t lineUpCount);

private:
    Bitmap* logo_ = nullptr;
    VeskProperCheckBox* dontShow_ = nullptr;
};

// Only a sampling of the sounds came with the installation. Popup 31.
class FactoryContentPopup : public ContentNotice {
public:
    static constexpr uint32_t kIndex = 31;
    static constexpr const char* kDontShowSetting = "FactoryContentDontShow";

    FactoryContentPopup(Frame* frame, Window* parent, const String& name, VeskController* controller);
    ~FactoryContentPopup() override;
    void ResetReminder();
};

// The same links without the download line. Popup 32.
class AdditionalSoundsPopup : public ContentNotice {
public:
    static constexpr uint32_t kIndex = 32;
    static constexpr const char* kDontShowSetting = "AdditionalSoundsDontShow";

    AdditionalSoundsPopup(Frame* frame, Window* parent, const String& name, VeskController* controller);
    ~AdditionalSoundsPopup() override;
    void ResetReminder();
};

} // namespace UI
