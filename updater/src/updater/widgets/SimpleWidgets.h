#pragma once

#include "ui/composite/Splitter.h"
#include "ui/controls/CheckBox.h"
#include "ui/core/ToolTip.h"
#include "ui/core/Window.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace UI {

class DIBits;

// A panel of one colour with a picture at its top-left corner, neither scaled nor tiled; the
// "Image" property names the picture among the embedded resources.
class SimpleBannerBG : public Window {
public:
    SimpleBannerBG(Frame* frame, Window* parent, const String& name, std::optional<uint32_t> color,
                   const String& imageName);
    ~SimpleBannerBG() override;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;

    const std::shared_ptr<DIBits>& GetImage() const { return image_; }

private:
    void LoadImage();

    std::shared_ptr<DIBits> image_;
    int width_ = 0;
    int height_ = 0;
    bool sizeValid_ = false;
};

// A pale yellow tip in a one-pixel black frame, its lines in the canvas's default font.
class SimpleToolTip : public ToolTip {
public:
    static constexpr uint32_t kFrame = 0xFF000000u;
    static constexpr uint32_t kFill = 0xFFFFFFE0u;
    static constexpr uint32_t kText = 0xFF202020u;

    explicit SimpleToolTip(Frame* frame);
    ~SimpleToolTip() override;

    void Draw(DrawContext& context) override;

protected:
    void UpdateSize() override;

private:
    int LineStep() const;
};

// A check box drawn as a square of its colour, filled fainter inside when checked; it takes no
// keys and shows no focus frame.
class SimpleCheckBox : public CheckBox {
public:
    SimpleCheckBox(Frame* frame, Window* parent, const String& name, const String& label);
    ~SimpleCheckBox() override;

    void Draw(DrawContext& context) override;
    Rect GetFocusRect() const override { return {}; }
    void OnEnabledChanged() override;
    bool OnKeyDown(int, unsigned, int) override { return false; }
    bool OnKeyUp(int, unsigned) override { return false; }
    bool OnChar(int, unsigned, int) override { return false; }
};

// A splitter bar of flat grey 160.
class SimpleSplitter : public Splitter {
public:
    static constexpr uint32_t kColor = 0xFFA0A0A0u;

    SimpleSplitter(Frame* frame, Window* parent, const String& name, int first, int second);
    ~SimpleSplitter() override;

    void Draw(DrawContext& context) override;
};

} // namespace UI
