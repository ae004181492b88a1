/*
 * Gives text tests a ready canvas and a way to check drawing by its calls as well as its pixels.
 * Recorder notes each text or rectangle call and then passes it on, so its surface is still
 * painted. The Canvas fixture sets up the private fonts first, then puts the fixed-width font in
 * slot 0 and measures its advance, from which tests can work out text positions.
 */
#pragma once

// A canvas whose font 0 is DejaVu Sans Mono 12 (every character the same width), a frame and a
// drawing context that records the text and rectangle calls it draws.

#include "Canvas/UI/support/TestFonts.h"
#include "ui/core/Canvas.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TextFixture {

struct Recorder : UI::MemoryDrawContext {
    struct TextCall {
        UI::Point at;
        std::string text;
        uint32_t color;
        unsigned alpha;
    };
    struct RectCall {
        UI::Rect rect;
        int style;
        uint32_t color;
        unsigned alpha;
    };
    Recorder() : UI::MemoryDrawContext("Recorder")
    {
        SetSize({200, 60});
        SetClipRect({0, 199, 0, 59});
    }
    void DrawText(UI::Font* font, const UI::Point& point, const String& text, uint32_t color, unsigned alpha) override
    {
        texts.push_back({point, text.CStr(), color, alpha});
        UI::MemoryDrawContext::DrawText(font, point, text, color, alpha);
    }
    void DrawRect(const UI::Rect& rect, int style, uint32_t color, unsigned alpha) override
    {
        rects.push_back({rect, style, color, alpha});
        UI::MemoryDrawContext::DrawRect(rect, style, color, alpha);
    }
    std::vector<TextCall> texts;
    std::vector<RectCall> rects;
};

inline UI::FontDescription Mono(float size = 12.0f)
{
    UI::FontDescription d("", size, 1);
    d.filePath = TestFonts::DejaVu("DejaVuSansMono.ttf").c_str();
    return d;
}

struct Canvas : testing::Test {
    Canvas()
    {
        font = std::make_shared<UI::Font>(&canvas, Mono());
        canvas.SetFont(0, font);
        // The difference leaves out any width that a string carries once, whatever its length.
        advance = font->GetStringWidth("MM") - font->GetStringWidth("M");
    }
    // Declared before the canvas and the font, so the font environment is set before either is
    // built and the folder goes after both.
    TestFonts::PrivateFolder folder;
    UI::Canvas canvas {"TextTest"};
    UI::Frame frame {&canvas};
    std::shared_ptr<UI::Font> font;
    int advance = 0; // the width every further character adds
};

} // namespace TextFixture
