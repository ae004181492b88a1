#include "ui/core/Font.h"

#include "kvbase/util/io/ConfigFile.h"
#include "ui/core/Canvas.h"
#include "ui/core/FreeTypeFont.h"
#include "ui/core/StringWidthCache.h"
#include "ui/core/SystemFaceFont.h"
#include "ui/core/TextElision.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace UI {

namespace {

int systemFontCount = 0;

} // namespace

int Font::GetSystemFontCount() { return systemFontCount; }

Font::Font(Canvas* canvas, const FontDescription& description) : canvas_(canvas), description_(description)
{
    const bool forced = Util::ConfigFile("SOFTWARE/Tolvane").GetBool("ForceSystemFontRenderer", false);
    if (!forced && description_.systemRenderer == 0) {
        freeType_ = std::make_unique<FreeTypeFont>(canvas_, description_);
        if (freeType_->IsLoaded()) {
            ascent_ = freeType_->GetAscent();
            descent_ = freeType_->GetDescent();
            lineHeight_ = freeType_->GetLineHeight();
        } else {
            freeType_.reset();
        }
    }
    if (!freeType_) {
        InitSystemFont(systemFontCount == 0);
        ++systemFontCount;
    }
}

Font::~Font()
{
    if (freeType_) {
        freeType_.reset();
        return;
    }
    ReleaseSystemFont();
    --systemFontCount;
}

String Font::Filter(const String& text) const
{
    const String filtered = canvas_ != nullptr && canvas_->textFilter ? canvas_->textFilter(text) : text;
    // A face has no glyph for a tab, which drew as a missing-glyph box: it indents as spaces do.
    if (std::strchr(filtered.CStr(), '\t') == nullptr)
        return filtered;
    return filtered.Replace(String("\t"), String("    "));
}

int Font::GetStringWidth(const String& text)
{
    StringWidthCache* cache = canvas_ != nullptr ? canvas_->GetStringWidthCache().get() : nullptr;
    if (cache == nullptr || canvas_->textFilter)
        return MeasureString(text);
    if (const auto width = cache->Lookup(text, description_))
        return *width;
    const int width = MeasureString(text);
    cache->Store(text, description_, width);
    return width;
}

int Font::MeasureString(const String& text)
{
    const String filtered = Filter(text);
    if (filtered.IsEmpty())
        return 0;
    if (freeType_) {
        FreeTypeFont::MappedText mapped;
        return freeType_->MeasureString(filtered, mapped);
    }
    return MeasureSystemString(filtered);
}

Rect Font::DrawText(const Point& point, const String& text, uint32_t color, unsigned alpha, const Rect& clip,
                    Native::DIBSection& target, int horizontalAlign, int verticalAlign, const Rect& layout)
{
    const String filtered = Filter(text);
    if (freeType_)
        return freeType_->DrawText(point, filtered, color, alpha, clip, target, horizontalAlign, verticalAlign,
                                   layout);
    return DrawSystemText(point, filtered, color, alpha, clip, target, horizontalAlign, verticalAlign, layout);
}

String Font::ElideText(const String& text, int maxWidth, int mode)
{
    return ElideWithEllipsis(text, maxWidth, mode == 1 ? ElisionPlace::kMiddle : ElisionPlace::kEnd, "...",
                             [this](const String& piece) { return GetStringWidth(piece); });
}

// Nothing to start on this platform. Without a system face a font measures 10 for any text
// and draws nothing.
void Font::InitSystemFont(bool)
{
    systemFont_ = SystemFaceFont::Create(description_);
    if (!systemFont_)
        return;
    ascent_ = systemFont_->GetAscent();
    descent_ = systemFont_->GetDescent();
    lineHeight_ = std::max(ascent_ + descent_, 1);
}

void Font::ReleaseSystemFont() { systemFont_.reset(); }

int Font::MeasureSystemString(const String& text)
{
    if (text.IsEmpty())
        return 0;
    return systemFont_ ? systemFont_->Measure(text) : 10;
}

Rect Font::DrawSystemText(const Point& point, const String& text, uint32_t color, unsigned alpha, const Rect& clip,
                          Native::DIBSection& target, int horizontalAlign, int verticalAlign, const Rect& layout)
{
    if (!systemFont_)
        return Rect();
    return systemFont_->Draw(point, text, color, alpha, clip, target, horizontalAlign, verticalAlign, layout);
}

} // namespace UI
