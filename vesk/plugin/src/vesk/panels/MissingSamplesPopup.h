#pragma once

#include "vesk/panels/VeskPopupWindow.h"

#include <cstdint>
#include <vector>

namespace UI {

class Bitmap;
class Text;
class VeskProperPushButton;

// The four pools with the sample file each names, a mark for loaded or missing, and the
// repairs: reload the same file, pick another, or clear the pool. Popup 30. UI thread only.
class MissingSamplesPopup : public VeskPopupWindow {
public:
    static constexpr uint32_t kIndex = 30;

    MissingSamplesPopup(Frame* frame, Window* parent, const String& name, VeskController* controller);
    ~MissingSamplesPopup() override;

    void Refresh() override;
    void Reload(uint32_t pool);
    void Change(uint32_t pool);
    void Clear(uint32_t pool);

    Text* GetSampleText(uint32_t pool) const { return samples_.at(pool); }
    VeskProperPushButton* GetReloadButton(uint32_t pool) const { return reload_.at(pool); }
    VeskProperPushButton* GetChangeButton(uint32_t pool) const { return change_.at(pool); }
    VeskProperPushButton* GetClearButton(uint32_t pool) const { return clear_.at(pool); }
    Bitmap* GetCheckmark(uint32_t pool) const { return checks_.at(pool); }
    Bitmap* GetRedCross(uint32_t pool) const { return crosses_.at(pool); }

private:
    String PoolPath(uint32_t pool) const;

    std::vector<Text*> labels_;
    std::vector<Text*> samples_;
    std::vector<VeskProperPushButton*> reload_;
    std::vector<VeskProperPushButton*> change_;
    std::vector<VeskProperPushButton*> clear_;
    std::vector<Bitmap*> checks_;
    std::vector<Bitmap*> crosses_;
};

} // namespace UI
