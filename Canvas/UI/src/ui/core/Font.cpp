/*
 * Picks a renderer for a font and routes measuring and drawing to it. The constructor tries
 * FreeType and falls back to the system face when that is forced, requested or the load fails; the
 * choice then holds for the object's life, and a null freeType_ marks the fallback. MeasureString
 * and DrawText both pass text through Filter, so widths match what is drawn. GetStringWidth puts
 * the canvas's cache in front of MeasureString, and ElideText measures its pieces through it.
 */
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

// Counts the living fonts that use the system renderer, including those for which no face was
// found.
int systemFontCount = 0;

} // namespace

int Font::GetSystemFontCount()
{
    return systemFontCount;
}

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
            // Dropping the object that failed to load is what sends this font to the system branch
            // below.
            freeType_.reset();
        }
    }
    if (!freeType_) {
        // The argument is true when no other system font is alive, so it must be worked out before
        // the count rises.
        InitSystemFont(systemFontCount == 0);
        ++systemFontCount;
    }
}

Font::~Font()
{
    // A FreeType font never raised the count, so it has to leave before the decrement.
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
    // Tabs are replaced after the canvas filter has run, so those the filter puts in are expanded
    // too.
    return filtered.Replace(String("\t"), String("    "));
}

int Font::GetStringWidth(const String& text)
{
    StringWidthCache* cache = canvas_ != nullptr ? canvas_->GetStringWidthCache().get() : nullptr;
    // The cache key holds only the unfiltered text and the description. A width measured through a
    // filter would still be found after the filter had changed, so filtered text skips the cache.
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

namespace {

// The UTF-16 units each byte offset of well-formed UTF-8 starts at; empty when the text is not
// well formed, or holds a tab, which measures as spaces.
std::vector<size_t> UnitsBefore(const String& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.CStr());
    const size_t length = text.Length();
    std::vector<size_t> units(length + 1, 0);
    size_t unit = 0;
    for (size_t at = 0; at < length;) {
        const unsigned lead = bytes[at];
        size_t size = 0;
        uint32_t code = 0;
        // Continuation bytes, 0xC0, 0xC1 and leads from 0xF5 up match no branch, leave size at 0
        // and are rejected below.
        if (lead < 0x80)
            size = 1, code = lead;
        else if (lead >= 0xC2 && lead < 0xE0)
            size = 2, code = lead & 0x1Fu;
        else if (lead >= 0xE0 && lead < 0xF0)
            size = 3, code = lead & 0x0Fu;
        else if (lead >= 0xF0 && lead < 0xF5)
            size = 4, code = lead & 0x07u;
        // The length test must come before the loop that reads the continuation bytes, or a
        // cut-off last character would be read past the end.
        if (size == 0 || lead == '\t' || at + size > length)
            return {};
        for (size_t i = 1; i < size; ++i) {
            if ((bytes[at + i] & 0xC0u) != 0x80u)
                return {};
            code = (code << 6) | (bytes[at + i] & 0x3Fu);
        }
        // Overlong means more bytes than the value needs: E0 80 80 decodes to 0, below 0x800.
        // Two-byte cases were already excluded by the lead range.
        const bool overlong = (size == 3 && code < 0x800) || (size == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            return {};
        // Each byte of a character gets the unit the character starts at. One-, two- and four-byte
        // characters in a row give 0, 1, 1, 2, 2, 2, 2 and a final 4, since the last one takes a
        // surrogate pair.
        for (size_t i = 0; i < size; ++i)
            units[at + i] = unit;
        unit += size == 4 ? 2 : 1;
        at += size;
    }
    units[length] = unit;
    return units;
}

} // namespace

std::vector<int> Font::MeasurePrefixes(const String& text)
{
    const size_t length = text.Length();
    std::vector<int> widths(length + 1, 0);
    // The quick path maps the text once and reads every prefix from that, so it needs FreeType, no
    // filter and non-empty text.
    const std::vector<size_t> units = freeType_ && (canvas_ == nullptr || !canvas_->textFilter) && length > 0
                                          ? UnitsBefore(text)
                                          : std::vector<size_t>();
    if (!units.empty()) {
        FreeTypeFont::MappedText mapped;
        freeType_->MapText(text, mapped);
        // The unit offsets index the mapped text, so they hold only if the mapping produced
        // exactly one entry per UTF-16 unit. Otherwise the slow path below takes over.
        if (mapped.size() == units[length]) {
            std::vector<int> byUnit;
            freeType_->MeasurePrefixes(mapped, byUnit);
            for (size_t b = 0; b <= length; ++b)
                widths[b] = byUnit[units[b]];
            return widths;
        }
    }
    // A filter may change the text as a whole, and the system renderer measures only whole
    // strings: each prefix on its own.
    const char* bytes = text.CStr();
    for (size_t b = 0; b <= length; ++b) {
        // An offset inside a multi-byte character repeats the width before it, so Left is not
        // asked to cut a character in half.
        const bool inside = b > 0 && b < length && (static_cast<unsigned char>(bytes[b]) & 0xC0u) == 0x80u;
        widths[b] = inside ? widths[b - 1] : MeasureString(text.Left(static_cast<unsigned>(b)));
    }
    return widths;
}

Rect Font::DrawText(const Point& point, const String& text, uint32_t color, unsigned alpha, const Rect& clip,
                    Native::DIBSection& target, int horizontalAlign, int verticalAlign, const Rect& layout)
{
    const String filtered = Filter(text);
    if (freeType_)
        return freeType_->DrawText(point, filtered, color, alpha, clip, target, horizontalAlign, verticalAlign, layout);
    return DrawSystemText(point, filtered, color, alpha, clip, target, horizontalAlign, verticalAlign, layout);
}

String Font::ElideText(const String& text, int maxWidth, int mode)
{
    // Mode 1 cuts in the middle and any other value at the end. Widths come from GetStringWidth,
    // so pieces tried before can come from the cache.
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
    // Kept at 1 or more even if the face reports no height.
    lineHeight_ = std::max(ascent_ + descent_, 1);
}

void Font::ReleaseSystemFont()
{
    systemFont_.reset();
}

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
