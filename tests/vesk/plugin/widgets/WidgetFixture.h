#pragma once

#include "SkinFixture.h"

#include "Canvas/UI/support/TextFixture.h"
#include "ui/core/PlatformSupportFactory.h"
#include "vesk/ui/VeskPalette.h"

#include <memory>

// The skin fixture with twelve fonts (DejaVu Sans Mono, index i at 8 + i points), the product
// palette, and a frame over a native window so that input takes the frame's routing.
struct WidgetFixture : SkinFixture {
    explicit WidgetFixture(unsigned fonts = 12)
    {
        for (unsigned i = 0; i < fonts; ++i)
            canvas.SetFont(i, std::make_shared<UI::Font>(&canvas, TextFixture::Mono(8.0f + float(i))));
        canvas.SetPalette(std::make_unique<UI::VeskPalette>());
        frame.SetNativeWindow(native, &surface);
        frame.SetFrameRect({0, 399, 0, 299});
        UI::Native::PlatformSupportFactory::Instance().SetFocus(native);
    }
    ~WidgetFixture() override { UI::Native::PlatformSupportFactory::Instance().DestroyNativeWindow(native); }

    // Frame coordinates.
    void Press(const UI::Point& at)
    {
        frame.DispatchMouseEvent(
            UI::MouseEvent(UI::MouseEventKind::LeftDown, at, UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
    }
    void Release(const UI::Point& at) { frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftUp, at)); }
    void DoubleClick(const UI::Point& at)
    {
        frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftDoubleClick, at,
                                                UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
    }
    void Click(const UI::Point& at)
    {
        Press(at);
        Release(at);
    }

    uint32_t Palette(const char* name) const { return canvas.GetPaletteColor(name).value_or(0u); }

    TestFonts::PrivateFolder folder;
    UI::Native::NativeWindow native = UI::Native::PlatformSupportFactory::Instance().CreateNativeWindow(0, false);
    UI::MemoryDrawContext surface {"Widget Test Surface"};
};

// A window's text calls, drawn into a surface of its size.
struct DrawnTexts {
    explicit DrawnTexts(UI::Window& window)
    {
        recorder.SetSize({window.Width(), window.Height()});
        recorder.SetClipRect({0, window.Width() - 1, 0, window.Height() - 1});
        window.Draw(recorder);
    }
    TextFixture::Recorder recorder;
};
