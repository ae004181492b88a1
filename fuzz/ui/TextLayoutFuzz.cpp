// Label texts come from layouts and presets and may be any bytes: wrapping, both elisions and
// the character hit test end, lose nothing but white space and never cut a character.
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"

#include "support/FuzzCheck.h"
#include "support/OwnFontconfig.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Works on single bytes, so 160 also matches inside a longer character: "à" is C3 A0 and loses its
// second byte. Both sides of the comparison are stripped alike, so they still match.
bool IsSpace(unsigned char c)
{
    return (c >= 9 && c <= 13) || c == 32 || c == 160;
}

std::string WithoutSpaces(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (!IsSpace(static_cast<unsigned char>(c)))
            out.push_back(c);
    return out;
}

// Continuation bytes have 10 as their top two bits, which is the range 0x80 to 0xBF.
bool IsContinuation(unsigned char c)
{
    return (c & 0xC0u) == 0x80u;
}

// Well-formed UTF-8 in the sense the toolkit needs: lead bytes followed by their continuations.
bool IsWholeUtf8(const std::string& text)
{
    // Each step moves over a whole character: C3 A9 advances by two, while E2 80 at the end of the
    // text fails for want of a third byte. Overlong forms and surrogates are not refused.
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        if (lead >= 0xF8 || IsContinuation(lead))
            return false;
        if (lead >= 0xF0)
            extra = 3;
        else if (lead >= 0xE0)
            extra = 2;
        else if (lead >= 0xC0)
            extra = 1;
        for (size_t k = 1; k <= extra; ++k)
            if (i + k >= text.size() || !IsContinuation(static_cast<unsigned char>(text[i + k])))
                return false;
        i += extra + 1;
    }
    return true;
}

// The order of the members matters: the frame takes the canvas and the controls take the frame, so
// each must be built after, and destroyed before, what it points to.
struct Scene {
    Scene()
    {
        UI::FontDescription description("", 11.0f, 1);
        description.filePath = (std::string(FuzzSupport::kDejaVuFolder) + "DejaVuSans.ttf").c_str();
        canvas.SetFont(0, std::make_shared<UI::Font>(&canvas, description));
    }
    UI::Canvas canvas {"TextLayoutFuzz"};
    UI::Frame frame {&canvas};
    UI::Text label {&frame, nullptr, "Label", "", std::nullopt, 3, std::nullopt, 0xFFFFFFFFu, std::nullopt, false};
    UI::MultiText wrapped {&frame, nullptr,      "Wrapped", "", std::nullopt, false, UI::Justification::kLeft,
                           3,      std::nullopt, false};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 160)
        return 0;
    // Has to stand before the scene, whose canvas and font may start fontconfig, which reads its
    // configuration once.
    static const bool configured = (FuzzSupport::UseOwnFontconfig("text-fuzz"), true);
    (void)configured;
    static Scene scene;
    const int width = static_cast<int>(data[0]) - 16; // some widths below 1
    const int mode = data[1] % 3;
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const String text(bytes.c_str(), static_cast<unsigned>(bytes.size()));
    if (text.Length() != bytes.size())
        return 0; // a NUL ends a String; texts never hold one
    // Malformed input has no sure character boundaries, so the pieces are held to whole characters
    // only when the input was.
    const bool whole = IsWholeUtf8(bytes);

    const UI::MultiText::Lines lines = scene.wrapped.BreakLines(text, width, scene.label);
    FUZZ_CHECK(lines.texts.size() == lines.offsets.size());
    FUZZ_CHECK(!lines.texts.empty());
    std::string joined;
    for (const String& line : lines.texts) {
        const std::string piece(line.CStr(), line.Length());
        if (whole)
            FUZZ_CHECK(IsWholeUtf8(piece));
        joined += piece;
    }
    // White space is left out on both sides because a line break may swallow it; every other byte
    // must survive in order.
    FUZZ_CHECK(WithoutSpaces(joined) == WithoutSpaces(bytes));

    const std::shared_ptr<UI::Font> font = scene.canvas.GetFont(0u, false);
    const String elided[] = {font->ElideText(text, width, mode), scene.label.Elide(text, width, mode)};
    for (const String& result : elided) {
        const std::string piece(result.CStr(), result.Length());
        if (whole)
            FUZZ_CHECK(IsWholeUtf8(piece));
        // A text returned unchanged is not measured. A shortened one must fit, or be empty where
        // the width has no room for anything.
        if (result != text)
            FUZZ_CHECK(font->GetStringWidth(result) <= width || piece.empty());
    }

    scene.label.SetText(text);
    // Doubling gives positions from -32 to 478, so the test also probes left of the text and
    // beyond the end of short ones.
    const std::optional<int> at = scene.label.GetCharIndexAt(width * 2);
    FUZZ_CHECK(at.has_value() == !bytes.empty());
    if (at) {
        FUZZ_CHECK(*at >= 0 && static_cast<size_t>(*at) <= bytes.size());
        // The end index has no byte to look at, and index 0 may hold a stray continuation byte in
        // malformed input.
        if (static_cast<size_t>(*at) < bytes.size() && *at > 0)
            FUZZ_CHECK(!IsContinuation(static_cast<unsigned char>(bytes[size_t(*at)])));
    }
    return 0;
}
