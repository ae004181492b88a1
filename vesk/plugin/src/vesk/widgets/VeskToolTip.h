#pragma once

#include "ui/core/ToolTip.h"

namespace UI {

// The editor's one tool tip: dark lines in canvas font 1 on light yellow inside a black outline,
// its lines 3 pixels closer than a font height. UI thread only.
class VeskToolTip : public ToolTip {
public:
    static constexpr unsigned kFont = 1;

    explicit VeskToolTip(Frame* frame);
    ~VeskToolTip() override;

    void Draw(DrawContext& context) override;

protected:
    void UpdateSize() override;

private:
    int LineStep(int fontHeight) const { return fontHeight + GetLineSpacing(); }
};

} // namespace UI
