#pragma once

#include "ui/composite/Edit.h"
#include "ui/controls/Borders.h"

#include <memory>
#include <optional>

namespace UI {

// A code-drawn edit field: a background, the text clipped inside the border's inset, and the
// border on top. Nothing at all while the inline box is open over it. UI thread only.
class SimpleEdit : public Edit {
public:
    SimpleEdit(Frame* frame, Window* parent, const String& name, const String& text, bool multiLine);
    ~SimpleEdit() override;

    void Draw(DrawContext& context) override;
    Borders& GetBorder() const { return *border_; }
    int GetInset() const { return inset_; }
    std::optional<uint32_t> GetBorderColor() const { return borderColor_; }
    std::optional<uint32_t> GetBackgroundColor() const { return backgroundColor_; }

private:
    void OnBorderTypeChanged();
    void OnBorderColorChanged();
    void ApplyBorderColor();
    void OnBackgroundColorChanged();
    void UpdateInset();

    std::unique_ptr<Borders> border_;
    std::optional<uint32_t> borderColor_;
    std::optional<uint32_t> backgroundColor_;
    int inset_ = 0;
};

} // namespace UI
