#include "WidgetWalk.h"

#include "ui/composite/PopupWindow.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/Button.h"
#include "ui/controls/ImageResource.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/PushButton.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/StretchableBits.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/Window.h"

#include "vesk/panels/VeskPresetControl.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "kvbase/util/io/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <typeinfo>

namespace EditorWalk {

namespace {

constexpr const char* kKindNames[] = {"text-too-wide", "placeholder",    "empty-caption", "blank-button",
                                      "overlap",       "outside-parent", "missing-skin",  "text-over-text",
                                      "popup-away",    "see-through"};

// The properties a layout names a shown caption with.
constexpr const char* kCaptionProperties[] = {"Text", "Caption", "Caption Text", "ButtonText", "Label Text", "Label"};

std::string Std(const String& text)
{
    return std::string(text.CStr());
}

UI::Rect FrameBox(const UI::Window& window)
{
    const UI::Point at = window.GetAbsolutePosition();
    return {at.x, at.x + window.Width() - 1, at.y, at.y + window.Height() - 1};
}

bool IsElided(const std::string& text)
{
    return text.find("\xE2\x80\xA6") != std::string::npos ||
           (text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0);
}

// A "%1" to "%9" or a "[%" left in a text.
bool HoldsPlaceholder(const std::string& text)
{
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1))
        if ((at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9') || (at > 0 && text[at - 1] == '['))
            return true;
    return false;
}

std::shared_ptr<UI::Font> CanvasFont(const UI::Window& window, unsigned index)
{
    UI::Canvas* canvas = window.GetCanvas();
    return canvas != nullptr ? canvas->GetFont(checked_value<unsigned>(index), false) : nullptr;
}

// A text the window draws itself in one line, with the width it takes in the window's font
// (negative when no font measures it) and whether it elides itself.
struct DrawnText {
    std::string text;
    int width = -1;
    bool elides = false;
};

std::vector<DrawnText> DrawnTexts(const UI::Window& window)
{
    std::vector<DrawnText> texts;
    if (const auto* text = dynamic_cast<const UI::Text*>(&window)) {
        const std::shared_ptr<UI::Font> font = text->GetTextFont();
        texts.push_back({Std(text->GetLabelText()), font ? font->GetStringWidth(text->GetLabelText()) : -1, false});
    } else if (const auto* push = dynamic_cast<const UI::PushButton*>(&window)) {
        texts.push_back({Std(push->GetCaptionText()), push->GetCaptionWidth(), push->elideCaption});
    } else if (const auto* product = dynamic_cast<const UI::VeskProperOnOffButton*>(&window)) {
        // Measured by no font here: some of its looks elide the label, others draw none.
        texts.push_back({Std(product->GetLabel()), -1, false});
        texts.push_back({Std(product->GetCaption()), -1, false});
    } else if (const auto* onOff = dynamic_cast<const UI::OnOffButton*>(&window)) {
        const String caption = onOff->GetCaption();
        const std::shared_ptr<UI::Font> font = CanvasFont(window, onOff->captionFont.value_or(0));
        texts.push_back({Std(caption), font ? font->GetStringWidth(caption) : -1, false});
    } else if (const auto* radio = dynamic_cast<const UI::RadioButton*>(&window)) {
        // Its label is a child text, measured there.
        texts.push_back({Std(radio->GetButtonText()), -1, false});
    }
    texts.erase(std::remove_if(texts.begin(), texts.end(), [](const DrawnText& t) { return t.text.empty(); }),
                texts.end());
    return texts;
}

std::string StringProperty(const UI::Window& window, const char* name)
{
    return Std(window.GetProperty<String>(name).ValueOr(String()));
}

bool IsShown(const UI::Window& window)
{
    return window.IsVisible() && window.GetEffectiveAlpha() > 0 && window.Width() > 0 && window.Height() > 0;
}

// Where a text drawn at the point in the font inks the window: the box of the pixels it covers,
// in the window's coordinates, cut by the window as the text is drawn; none when it inks nothing.
std::optional<UI::Rect> InkBox(const UI::Window& window, UI::Font* font, UI::Point at, const String& text)
{
    const int width = window.Width(), height = window.Height();
    if (font == nullptr || text.IsEmpty() || width <= 0 || height <= 0)
        return std::nullopt;
    UI::MemoryDrawContext context("Text Ink");
    context.SetSize({width, height});
    context.DrawRect({0, width - 1, 0, height - 1}, 1, 0xFF000000u, 255);
    context.DrawText(font, at, text, 0xFFFFFFFFu, 255);
    const std::shared_ptr<UI::DIBits> image = context.GrabBitmap();
    if (!image || image->Width() != width || image->Height() != height)
        return std::nullopt;
    std::optional<UI::Rect> ink;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if ((image->At(x, y) & 0xFFFFFFu) == 0)
                continue;
            ink = !ink ? UI::Rect {x, x, y, y}
                       : UI::Rect {std::min(ink->left, x), std::max(ink->right, x), std::min(ink->top, y),
                                   std::max(ink->bottom, y)};
        }
    return ink;
}

// The ink box of the one-line text a window draws itself (a text's, a push or on/off button's
// caption), placed as the window draws it; none when it draws none.
std::optional<UI::Rect> TextInk(const UI::Window& window)
{
    if (const auto* text = dynamic_cast<const UI::Text*>(&window)) {
        const std::shared_ptr<UI::Font> font = text->GetTextFont();
        const String shown = text->ShownText();
        if (!font || shown.IsEmpty())
            return std::nullopt;
        const int textWidth = font->GetStringWidth(shown);
        const int width = window.Width();
        const int x = text->GetAlignment() == UI::HAlignment::kCenter  ? (width - textWidth) / 2
                      : text->GetAlignment() == UI::HAlignment::kRight ? width - textWidth
                                                                       : 0;
        return InkBox(window, font.get(), {x, text->GetVerticalOffset()}, shown);
    }
    if (dynamic_cast<const UI::VeskProperOnOffButton*>(&window) != nullptr)
        return std::nullopt; // its looks place their label each their own way
    if (const auto* push = dynamic_cast<const UI::PushButton*>(&window)) {
        const std::shared_ptr<UI::Font> font = CanvasFont(window, push->captionFont);
        String caption = push->GetCaptionText();
        if (!font || caption.IsEmpty())
            return std::nullopt;
        if (push->elideCaption && font->GetStringWidth(caption) > window.Width())
            caption = font->ElideText(caption, window.Width(), 0);
        const UI::Point offset = push->GetCaptionOffset();
        return InkBox(window, font.get(),
                      {offset.x + (window.Width() - font->GetStringWidth(caption)) / 2,
                       offset.y + (window.Height() - font->GetLineHeight()) / 2},
                      caption);
    }
    if (const auto* onOff = dynamic_cast<const UI::OnOffButton*>(&window)) {
        const std::shared_ptr<UI::Font> font = CanvasFont(window, onOff->captionFont.value_or(0));
        const String caption = onOff->GetCaption();
        if (!font || caption.IsEmpty())
            return std::nullopt;
        return InkBox(
            window, font.get(),
            {(window.Width() - font->GetStringWidth(caption)) / 2, (window.Height() - font->GetLineHeight()) / 2},
            caption);
    }
    return std::nullopt;
}

// The box of the pixels a text drawn at the point inks, cut by the clip; all in the same
// coordinates; none when it inks nothing there.
std::optional<UI::Rect> InkBoxIn(UI::Font* font, UI::Point at, const String& text, const UI::Rect& clip)
{
    const int width = clip.Width(), height = clip.Height();
    if (font == nullptr || text.IsEmpty() || width <= 0 || height <= 0)
        return std::nullopt;
    UI::MemoryDrawContext context("Text Ink");
    context.SetSize({width, height});
    context.DrawRect({0, width - 1, 0, height - 1}, 1, 0xFF000000u, 255);
    context.DrawText(font, {at.x - clip.left, at.y - clip.top}, text, 0xFFFFFFFFu, 255);
    const std::shared_ptr<UI::DIBits> image = context.GrabBitmap();
    if (!image || image->Width() != width || image->Height() != height)
        return std::nullopt;
    std::optional<UI::Rect> ink;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if ((image->At(x, y) & 0xFFFFFFu) == 0)
                continue;
            ink = !ink ? UI::Rect {x, x, y, y}
                       : UI::Rect {std::min(ink->left, x), std::max(ink->right, x), std::min(ink->top, y),
                                   std::max(ink->bottom, y)};
        }
    if (ink)
        *ink = {ink->left + clip.left, ink->right + clip.left, ink->top + clip.top, ink->bottom + clip.top};
    return ink;
}

// A text a window drew where the frame painted it, with the box its ink took in frame coordinates.
struct DrawnInk {
    std::string text;
    UI::Rect box;
};

// The buttons whose looks place their label each their own way (an on/off button's, a radio
// button's): their texts are read where they really draw them, not where a rule says they do.
bool DrawsOwnLabel(const UI::Window& window)
{
    return dynamic_cast<const UI::OnOffButton*>(&window) != nullptr ||
           dynamic_cast<const UI::RadioButton*>(&window) != nullptr;
}

// A drawing context that notes, for the windows that place their own labels, where each text
// they draw inks, and draws nothing else worth keeping.
class InkRecorder : public UI::MemoryDrawContext {
public:
    explicit InkRecorder(UI::Canvas* canvas) : UI::MemoryDrawContext(String("Ink Recorder")), canvas_(canvas) {}

    void DrawText(UI::Font* font, const UI::Point& point, const String& text, uint32_t, unsigned alpha) override
    {
        Note(font, point, text, alpha, GetClipRect());
    }
    void DrawTextInRect(UI::Font* font, const UI::Rect& rect, const UI::Point& point, const String& text,
                        uint32_t color, unsigned alpha, int horizontalAlign, int verticalAlign) override
    {
        // Centred in the rectangle: placed as the font places it, read where the text lands.
        if (horizontalAlign == 0 && verticalAlign == 0)
            Note(font, point, text, alpha, GetClipRect());
        MemoryDrawContext::DrawTextInRect(font, rect, point, text, color, alpha, horizontalAlign, verticalAlign);
    }

    std::map<const UI::Window*, std::vector<DrawnInk>> inks;

private:
    void Note(UI::Font* font, const UI::Point& point, const String& text, unsigned alpha, const UI::Rect& clip)
    {
        const UI::Window* window = canvas_ != nullptr ? canvas_->GetDrawingWindow() : nullptr;
        if (window == nullptr || (alpha & 0xFFu) == 0 || !DrawsOwnLabel(*window))
            return;
        const UI::Point origin = GetOrigin();
        if (const std::optional<UI::Rect> box = InkBoxIn(font, {origin.x + point.x, origin.y + point.y}, text, clip))
            inks[window].push_back({Std(text), *box});
    }

    UI::Canvas* canvas_;
};

// The texts of the windows that place their own labels, read where the root and what it holds,
// drawn once as the frame draws them, put them.
std::map<const UI::Window*, std::vector<DrawnInk>> RecordLabels(const UI::Window& root)
{
    const UI::Rect box = FrameBox(root);
    if (box.right < 0 || box.bottom < 0)
        return {};
    InkRecorder recorder(root.GetCanvas());
    recorder.SetSize({box.right + 1, box.bottom + 1});
    recorder.SetClipRect(box);
    recorder.SetOrigin({box.left, box.top});
    auto& window = const_cast<UI::Window&>(root);
    UI::Canvas* canvas = root.GetCanvas();
    if (canvas != nullptr)
        canvas->PushDrawingWindow(&window);
    window.Draw(recorder);
    if (canvas != nullptr)
        canvas->PopDrawingWindow(&window);
    return std::move(recorder.inks);
}

// The popup and what it holds drawn alone over a plain colour, in frame coordinates.
std::shared_ptr<UI::DIBits> DrawAlone(const UI::Window& popup, uint32_t under)
{
    UI::Frame* frame = popup.GetFrame();
    if (frame == nullptr)
        return nullptr;
    const UI::Rect box = FrameBox(popup);
    UI::MemoryDrawContext context("Popup Alone");
    context.SetSize({box.right + 1, box.bottom + 1});
    context.SetClipRect({0, box.right, 0, box.bottom});
    context.DrawRect({0, box.right, 0, box.bottom}, 1, under, 255);
    context.SetClipRect(box);
    context.SetOrigin({box.left, box.top});
    auto& window = const_cast<UI::Window&>(popup);
    UI::Canvas* canvas = popup.GetCanvas();
    if (canvas != nullptr)
        canvas->PushDrawingWindow(&window);
    window.Draw(context);
    if (canvas != nullptr)
        canvas->PopDrawingWindow(&window);
    return context.GrabBitmap();
}

// What of a popup is its face, in frame coordinates: its hit region when it has one (the rest is
// margin and shadow), else its box.
UI::Rect PopupFace(const UI::PopupWindow& popup)
{
    const UI::Point at = popup.GetAbsolutePosition();
    if (!popup.IsHitRegionEnabled())
        return FrameBox(popup);
    const UI::Rect region = popup.GetHitRegion();
    return {at.x + region.left, at.x + region.right, at.y + region.top, at.y + region.bottom};
}

// Pixels between two boxes, 0 when they touch or cross.
int Gap(const UI::Rect& a, const UI::Rect& b)
{
    const int dx = std::max({0, a.left - b.right - 1, b.left - a.right - 1});
    const int dy = std::max({0, a.top - b.bottom - 1, b.top - a.bottom - 1});
    return std::max(dx, dy);
}

bool Crosses(const UI::Rect& a, const UI::Rect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

class Walker {
public:
    Walker(const UI::Window& root, const WalkSetup& setup) : root_(root), setup_(setup), labels_(RecordLabels(root)) {}

    void Visit(const UI::Window& window)
    {
        CheckTexts(window);
        CheckButton(window);
        NoteInk(window);
        if (const auto* popup = dynamic_cast<const UI::PopupWindow*>(&window)) {
            CheckPlace(*popup);
            CheckOpaque(*popup);
        }
        std::vector<const UI::Window*> shown;
        for (const UI::Window* child : window.GetChildren())
            if (child != nullptr && IsShown(*child))
                shown.push_back(child);
        for (size_t i = 0; i < shown.size(); ++i) {
            CheckInside(window, *shown[i]);
            for (size_t j = i + 1; j < shown.size(); ++j)
                CheckOverlap(*shown[j], *shown[i]);
        }
        for (const UI::Window* child : shown)
            Visit(*child);
    }

    // Every two texts whose ink boxes cross, the later drawn over the earlier, unless the editor
    // draws them so on purpose.
    void CheckTextsOverTexts()
    {
        for (size_t upper = 0; upper < inks_.size(); ++upper)
            for (size_t lower = 0; lower < upper; ++lower) {
                const Ink& a = inks_[upper];
                const Ink& b = inks_[lower];
                if (!Crosses(a.box, b.box) || Hides(*a.window, *b.window, b.box))
                    continue;
                const bool declared = std::any_of(
                    setup_.textOverlaps.begin(), setup_.textOverlaps.end(), [&](const DeclaredTextOverlap& overlap) {
                        const DeclaredOverlay pattern {overlap.upper, overlap.lower, overlap.reason};
                        return OverlayDeclares(pattern, a.path, b.path) || OverlayDeclares(pattern, b.path, a.path);
                    });
                if (declared)
                    continue;
                failures.push_back(
                    {Kind::TextOverText, a.path, a.text + " over \"" + b.text + "\" of " + b.path, a.box, b.path});
            }
    }

    std::vector<Failure> failures;

private:
    struct Ink {
        const UI::Window* window;
        std::string path;
        std::string text;
        UI::Rect box; // in frame coordinates, cut by every window around it
    };

    void NoteInk(const UI::Window& window)
    {
        if (DrawsOwnLabel(window)) {
            // Read where the paint drew them, already cut by every window around.
            const auto drawn = labels_.find(&window);
            if (drawn != labels_.end())
                for (const DrawnInk& ink : drawn->second)
                    inks_.push_back({&window, PathOf(window, &root_), ink.text, ink.box});
            return;
        }
        std::optional<UI::Rect> ink = TextInk(window);
        if (!ink)
            return;
        const UI::Point at = window.GetAbsolutePosition();
        UI::Rect box {ink->left + at.x, ink->right + at.x, ink->top + at.y, ink->bottom + at.y};
        for (const UI::Window* around = window.GetParent(); around != nullptr; around = around->GetParent()) {
            const UI::Rect cut = FrameBox(*around);
            box = {std::max(box.left, cut.left), std::min(box.right, cut.right), std::max(box.top, cut.top),
                   std::min(box.bottom, cut.bottom)};
            if (around == &root_)
                break;
        }
        if (box.left > box.right || box.top > box.bottom)
            return;
        const std::vector<DrawnText> texts = DrawnTexts(window);
        inks_.push_back({&window, PathOf(window, &root_), texts.empty() ? std::string() : texts.front().text, box});
    }

    // Whether the branch that holds the upper text, where it parts from the lower one's, is a
    // declared cover whose box holds the lower text's ink.
    bool Hides(const UI::Window& upper, const UI::Window& lower, const UI::Rect& lowerInk) const
    {
        for (const UI::Window* branch = &upper; branch != nullptr && branch != &root_; branch = branch->GetParent()) {
            const UI::Window* parent = branch->GetParent();
            bool holdsLower = false;
            for (const UI::Window* at = &lower; at != nullptr && !holdsLower; at = at->GetParent())
                holdsLower = at == parent;
            if (!holdsLower)
                continue;
            const std::string path = PathOf(*branch, &root_);
            const UI::Rect box = FrameBox(*branch);
            return box.left <= lowerInk.left && box.right >= lowerInk.right && box.top <= lowerInk.top &&
                   box.bottom >= lowerInk.bottom &&
                   std::any_of(setup_.covers.begin(), setup_.covers.end(),
                               [&](const DeclaredCover& cover) { return PathMatches(cover.path, path); });
        }
        return false;
    }

    std::vector<Ink> inks_;

    // A popup a click opened lies where that control is, unless the editor places it elsewhere on
    // purpose.
    void CheckPlace(const UI::PopupWindow& popup)
    {
        const auto opened = std::find_if(setup_.opened.begin(), setup_.opened.end(),
                                         [&](const OpenedPopup& o) { return o.popup == &popup; });
        if (opened == setup_.opened.end())
            return;
        const UI::Rect face = PopupFace(popup);
        const int gap = Gap(face, opened->opener);
        if (gap <= kPopupReach)
            return;
        const std::string path = PathOf(popup, &root_);
        if (std::any_of(setup_.places.begin(), setup_.places.end(),
                        [&](const DeclaredPlace& place) { return PathMatches(place.path, path); }))
            return;
        failures.push_back({Kind::PopupAway,
                            path,
                            std::to_string(gap) + " px from " + opened->openerPath + " (" +
                                std::to_string(opened->opener.left) + "," + std::to_string(opened->opener.top) + ")",
                            face,
                            {}});
    }

    // A popup's face hides what lies under it: drawn alone over black and over white, no pixel of
    // it may differ by more than its declared opacity lets through. A few pixels (rounded corners,
    // an edge's anti-aliasing) may.
    void CheckOpaque(const UI::PopupWindow& popup)
    {
        const std::string path = PathOf(popup, &root_);
        int allowed = 252;
        for (const DeclaredSeeThrough& declared : setup_.seeThrough)
            if (PathMatches(declared.path, path))
                allowed = std::min(allowed, declared.alpha - 2);
        const std::shared_ptr<UI::DIBits> black = DrawAlone(popup, 0xFF000000u), white = DrawAlone(popup, 0xFFFFFFFFu);
        if (!black || !white)
            return;
        const UI::Rect face = PopupFace(popup);
        const UI::Rect inner {std::max(face.left + 2, 0), std::min(face.right - 2, black->Width() - 1),
                              std::max(face.top + 2, 0), std::min(face.bottom - 2, black->Height() - 1)};
        if (inner.left > inner.right || inner.top > inner.bottom)
            return;
        long through = 0;
        int least = 255;
        for (int y = inner.top; y <= inner.bottom; ++y)
            for (int x = inner.left; x <= inner.right; ++x) {
                const uint32_t b = black->At(x, y), w = white->At(x, y);
                int diff = 0;
                for (int shift : {0, 8, 16})
                    diff = std::max(diff, int((w >> shift) & 0xFFu) - int((b >> shift) & 0xFFu));
                const int alpha = 255 - diff;
                if (alpha < allowed) {
                    ++through;
                    least = std::min(least, alpha);
                }
            }
        const long area = long(inner.Width()) * inner.Height();
        if (through * 100 <= area)
            return;
        failures.push_back({Kind::SeeThrough,
                            path,
                            std::to_string(through * 100 / area) +
                                " % of its face lets the windows under it show, "
                                "down to alpha " +
                                std::to_string(least),
                            face,
                            {}});
    }

    void Add(Kind kind, const UI::Window& window, std::string text)
    {
        failures.push_back({kind, PathOf(window, &root_), std::move(text), FrameBox(window), {}});
    }

    void CheckTexts(const UI::Window& window)
    {
        for (const DrawnText& text : DrawnTexts(window)) {
            if (HoldsPlaceholder(text.text))
                Add(Kind::Placeholder, window, text.text);
            if (text.width > window.Width() && !text.elides && !IsElided(text.text))
                Add(Kind::TextTooWide, window,
                    text.text + " (" + std::to_string(text.width) + " px in " + std::to_string(window.Width()) + ")");
        }
        for (const char* name : kCaptionProperties) {
            const auto [key, entry] = window.GetPropertyEntry(name);
            const String* stored = std::any_cast<String>(&entry.StoredValue);
            const String* value = std::any_cast<String>(&entry.Value);
            if (entry.InLayout && stored != nullptr && !stored->IsEmpty() && value != nullptr && value->IsEmpty())
                Add(Kind::EmptyCaption, window, std::string(name) + " named \"" + Std(*stored) + "\" shows empty");
        }
    }

    // Whether an image the button shows carries more than a plain plate: none when it has no
    // image the manifest or its pixels can judge.
    std::optional<bool> ImageContent(const UI::Window& window) const
    {
        std::optional<bool> content;
        auto judge = [&](bool rich) { content = content.value_or(false) || rich; };
        for (const auto& [name, entry] : window.GetProperties()) {
            const String* value = std::any_cast<String>(&entry.Value);
            if (!entry.TypeName || *entry.TypeName != String("Image") || value == nullptr || value->IsEmpty())
                continue;
            std::string path = Std(*value);
            if (path.rfind("UI/png/", 0) == 0)
                path = path.substr(7);
            if (setup_.manifest != nullptr && setup_.manifest->Lists(path))
                judge(!setup_.manifest->IsPlainPlate(path));
            else if (UI::GetImageResource(*value) != nullptr)
                judge(true); // drawn art, not a generated plate
        }
        if (const auto* pixmap = dynamic_cast<const UI::PixmapButton*>(&window)) {
            UI::Point at;
            for (const std::shared_ptr<UI::DIBits>& image : {pixmap->CurrentImage(), pixmap->CurrentOverlay(at)}) {
                if (image && !image->IsEmpty())
                    judge(setup_.manifest == nullptr || !setup_.manifest->LooksLikePlainPlate(*image));
            }
        }
        // Without fixed images the product's button draws the nine-slice of its state, stretched
        // to its width: judged by the image it is cut from.
        if (const auto* product = dynamic_cast<const UI::VeskProperOnOffButton*>(&window);
            product != nullptr && !product->HasImages()) {
            const auto& slice = product->GetNineSlices()[(product->IsOn() ? 0 : 2) + (product->IsPressed() ? 1 : 0)];
            if (slice && slice->GetImage() && !slice->GetImage()->IsEmpty()) {
                std::string path = Std(slice->GetImageName());
                if (path.rfind("UI/png/", 0) == 0)
                    path = path.substr(7);
                if (setup_.manifest != nullptr && setup_.manifest->Lists(path))
                    judge(!setup_.manifest->IsPlainPlate(path));
                else
                    judge(true);
            }
        }
        return content;
    }

    // A button whose face is a value it shows, not a caption of its own: the drop-down looks show
    // the current choice (a sample panel's the loaded file's name) and the preset strip draws the
    // preset's name over its button. With no value in this state it is an empty field, as the
    // widget draws it, not a face left out.
    static bool ShowsAValue(const UI::Window& window)
    {
        if (const auto* product = dynamic_cast<const UI::VeskProperOnOffButton*>(&window)) {
            const int style = product->GetStyle();
            return style >= UI::VeskProperOnOffButton::DropDown &&
                   style <= UI::VeskProperOnOffButton::AllViewSampleDisplay;
        }
        const auto* strip = dynamic_cast<const UI::VeskPresetControl*>(window.GetParent());
        return strip != nullptr && strip->GetPresetButton() == &window;
    }

    static bool HasShownLabel(const UI::Window& window)
    {
        for (const UI::Window* child : window.GetChildren()) {
            if (child == nullptr || !IsShown(*child))
                continue;
            if (!DrawnTexts(*child).empty() || !StringProperty(*child, "Text").empty())
                return true;
            if (const auto* bitmap = dynamic_cast<const UI::Bitmap*>(child); bitmap && bitmap->GetImage())
                return true;
            if (HasShownLabel(*child))
                return true;
        }
        return false;
    }

    void CheckButton(const UI::Window& window)
    {
        if (dynamic_cast<const UI::Button*>(&window) == nullptr)
            return;
        if (!DrawnTexts(window).empty() || HasShownLabel(window) || ShowsAValue(window))
            return;
        for (const char* name : kCaptionProperties)
            if (!StringProperty(window, name).empty())
                return;
        const std::optional<bool> content = ImageContent(window);
        if (content && !*content)
            Add(Kind::BlankButton, window, "no caption, plain plate");
        // The product's on/off button without images draws its own plain plate around its label.
        else if (!content && dynamic_cast<const UI::VeskProperOnOffButton*>(&window) != nullptr)
            Add(Kind::BlankButton, window, "no caption, no image");
    }

    // What of the window draws, in its parent's coordinates: its box, or for a plain window (the
    // toolkit's own draws only its children) and a declared frame the boxes of its shown children,
    // cut by its own as they are drawn; none when such a window shows no child.
    std::optional<UI::Rect> DrawnBox(const UI::Window& window) const
    {
        const UI::Rect box = window.GetBounds();
        const std::string path = PathOf(window, &root_);
        if (typeid(window) != typeid(UI::Window) &&
            std::none_of(setup_.frames.begin(), setup_.frames.end(),
                         [&](const DeclaredFrame& frame) { return PathMatches(frame.path, path); }))
            return box;
        std::optional<UI::Rect> drawn;
        for (const UI::Window* inner : window.GetChildren()) {
            if (inner == nullptr || !IsShown(*inner))
                continue;
            const std::optional<UI::Rect> r = DrawnBox(*inner);
            if (!r)
                continue;
            const UI::Rect at {std::max(box.left + r->left, box.left), std::min(box.left + r->right, box.right),
                               std::max(box.top + r->top, box.top), std::min(box.top + r->bottom, box.bottom)};
            if (at.IsEmpty())
                continue;
            drawn = !drawn ? at
                           : UI::Rect {std::min(drawn->left, at.left), std::max(drawn->right, at.right),
                                       std::min(drawn->top, at.top), std::max(drawn->bottom, at.bottom)};
        }
        return drawn;
    }

    void CheckInside(const UI::Window& parent, const UI::Window& child)
    {
        const std::optional<UI::Rect> drawn = DrawnBox(child);
        if (!drawn)
            return;
        const UI::Rect box = *drawn;
        const int left = -box.left, top = -box.top, right = box.right - (parent.Width() - 1),
                  bottom = box.bottom - (parent.Height() - 1);
        if (left <= 0 && top <= 0 && right <= 0 && bottom <= 0)
            return;
        const std::string path = PathOf(child, &root_);
        for (const DeclaredOutside& outside : setup_.outside) {
            if (PathMatches(outside.path, path) && left <= outside.left && top <= outside.top &&
                right <= outside.right && bottom <= outside.bottom)
                return;
        }
        Add(Kind::OutsideParent, child,
            "in " + std::to_string(parent.Width()) + "x" + std::to_string(parent.Height()) + " parent");
    }

    void CheckOverlap(const UI::Window& upper, const UI::Window& lower)
    {
        const std::optional<UI::Rect> upperDrawn = DrawnBox(upper), lowerDrawn = DrawnBox(lower);
        if (!upperDrawn || !lowerDrawn)
            return;
        const UI::Rect a = *upperDrawn, b = *lowerDrawn;
        if (a.left > b.right || b.left > a.right || a.top > b.bottom || b.top > a.bottom)
            return;
        const std::string upperPath = PathOf(upper, &root_), lowerPath = PathOf(lower, &root_);
        // Boxes that only share an edge row or column draw nothing over each other.
        if (std::min(a.right, b.right) == std::max(a.left, b.left) ||
            std::min(a.bottom, b.bottom) == std::max(a.top, b.top))
            return;
        for (const DeclaredOverlay& overlay : setup_.overlays) {
            if (OverlayDeclares(overlay, upperPath, lowerPath) || OverlayDeclares(overlay, lowerPath, upperPath))
                return;
        }
        Add(Kind::Overlap, upper, "over " + lowerPath);
        failures.back().other = lowerPath;
    }

    const UI::Window& root_;
    const WalkSetup& setup_;
    const std::map<const UI::Window*, std::vector<DrawnInk>> labels_;
};

} // namespace

const char* KindName(Kind kind)
{
    return kKindNames[static_cast<int>(kind)];
}

bool ParseKind(const std::string& name, Kind& kind)
{
    for (size_t i = 0; i < std::size(kKindNames); ++i) {
        if (name == kKindNames[i]) {
            kind = static_cast<Kind>(i);
            return true;
        }
    }
    return false;
}

std::string Failure::Line() const
{
    std::ostringstream line;
    line << KindName(kind) << "  " << path << "  \"" << text << "\"  at " << box.left << "," << box.top << " "
         << box.Width() << "x" << box.Height();
    return line.str();
}

namespace {

// "*" takes any run of characters, "/" included; the last star's run goes to capture.
bool MatchFrom(const std::string& pattern, size_t p, const std::string& path, size_t s, std::string* capture)
{
    if (p == pattern.size())
        return s == path.size();
    if (pattern[p] != '*')
        return s < path.size() && pattern[p] == path[s] && MatchFrom(pattern, p + 1, path, s + 1, capture);
    const bool last = capture != nullptr && pattern.find('*', p + 1) == std::string::npos;
    for (size_t end = path.size() + 1; end-- > s;) {
        if (MatchFrom(pattern, p + 1, path, end, last ? nullptr : capture)) {
            if (last)
                *capture = path.substr(s, end - s);
            return true;
        }
    }
    return false;
}

} // namespace

std::string Failure::Key() const
{
    std::string key = std::string(KindName(kind)) + "\t" + path;
    if (!other.empty())
        key.append("\t").append(other);
    return key;
}

bool PathMatches(const std::string& pattern, const std::string& path)
{
    return MatchFrom(pattern, 0, path, 0, nullptr);
}

bool OverlayDeclares(const DeclaredOverlay& overlay, const std::string& upper, const std::string& lower)
{
    std::string capture;
    if (!MatchFrom(overlay.upper, 0, upper, 0, &capture))
        return false;
    std::string lowerPattern = overlay.lower;
    if (const size_t mark = lowerPattern.find('%'); mark != std::string::npos)
        lowerPattern.replace(mark, 1, capture);
    return PathMatches(lowerPattern, lower);
}

std::string PathOf(const UI::Window& window, const UI::Window* root)
{
    std::vector<std::string> names;
    for (const UI::Window* at = &window; at != nullptr; at = at->GetParent()) {
        std::string name = Std(at->GetName());
        if (name.empty()) {
            long index = 0;
            if (const UI::Window* parent = at->GetParent()) {
                const auto& siblings = parent->GetChildren();
                index = std::find(siblings.begin(), siblings.end(), at) - siblings.begin();
            }
            name.append("[").append(std::to_string(index)).append("]");
        }
        names.push_back(name);
        if (at == root)
            break;
    }
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!path.empty())
            path += '/';
        path += *name;
    }
    return path;
}

bool SkinManifest::Read(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, '\t');)
            fields.push_back(field);
        if (fields.size() < 4)
            continue;
        const std::string parameters = fields.size() > 4 ? fields[4] : std::string();
        // A plate with words ("caption=", or a pixel-face "text=") or a glyph drawn on it shows
        // something.
        const bool plain = fields[3] == "plate" && parameters.find("caption=") == std::string::npos &&
                           parameters.find("text=") == std::string::npos &&
                           parameters.find("glyph=") == std::string::npos;
        plain_[fields[0]] = plain;
    }
    return !plain_.empty();
}

bool SkinManifest::IsPlainPlate(const std::string& resource) const
{
    const auto row = plain_.find(resource);
    return row != plain_.end() && row->second;
}

bool SkinManifest::Lists(const std::string& resource) const
{
    return plain_.count(resource) != 0;
}

bool SkinManifest::LooksLikePlainPlate(const UI::DIBits& image) const
{
    if (!platesLoaded_) {
        platesLoaded_ = true;
        for (const auto& [path, plain] : plain_)
            if (plain)
                if (std::shared_ptr<UI::DIBits> plate = UI::GetImageResource(String(("UI/png/" + path).c_str())))
                    plates_.push_back(plate);
    }
    for (const std::shared_ptr<UI::DIBits>& plate : plates_) {
        if (plate->Width() != image.Width() || plate->Height() != image.Height())
            continue;
        bool same = true;
        for (int y = 0; y < image.Height() && same; ++y)
            same = std::memcmp(&plate->At(0, y), &image.At(0, y), size_t(image.Width()) * 4) == 0;
        if (same)
            return true;
    }
    return false;
}

std::vector<const UI::Window*> ShownPopups(const UI::Window& window)
{
    std::vector<const UI::Window*> popups;
    if (!IsShown(window))
        return popups;
    if (dynamic_cast<const UI::PopupWindow*>(&window) != nullptr)
        popups.push_back(&window);
    for (const UI::Window* child : window.GetChildren())
        if (child != nullptr)
            for (const UI::Window* popup : ShownPopups(*child))
                popups.push_back(popup);
    return popups;
}

std::vector<Failure> WalkTree(const UI::Window& root, const WalkSetup& setup)
{
    Walker walker(root, setup);
    if (IsShown(root)) {
        walker.Visit(root);
        walker.CheckTextsOverTexts();
    }
    return std::move(walker.failures);
}

namespace {

// The name of the first child a layout line opens: "<NewChild ... Name="<name>"", the last Name
// that starts before the tag's first '>' and that a quote closes.
std::optional<std::string> OpenedChild(const std::string& line)
{
    const std::string open = "<NewChild ", name = "Name=\"";
    for (size_t at = line.find(open); at != std::string::npos; at = line.find(open, at + 1)) {
        const size_t tagEnd = std::min(line.find('>', at), line.size());
        size_t named = line.rfind(name, tagEnd - name.size());
        while (named != std::string::npos && named >= at + open.size()) {
            const size_t from = named + name.size();
            const size_t close = line.find('"', from);
            if (close != std::string::npos)
                return line.substr(from, close - from);
            named = line.rfind(name, named - 1);
        }
    }
    return std::nullopt;
}

// The first non-empty image a layout line names: "Type="Image" Value="<image>"".
std::optional<std::string> NamedImage(const std::string& line)
{
    const std::string key = "Type=\"Image\" Value=\"";
    for (size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1)) {
        const size_t from = at + key.size();
        const size_t close = line.find('"', from);
        if (close != std::string::npos && close > from)
            return line.substr(from, close - from);
    }
    return std::nullopt;
}

} // namespace

std::vector<Failure> CheckLayoutSkins(const std::string& layoutFolder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(layoutFolder))
        if (entry.path().extension() == ".layout")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<Failure> failures;
    for (const auto& file : files) {
        std::ifstream in(file);
        std::vector<std::string> names {file.stem().string()};
        for (std::string line; std::getline(in, line);) {
            if (const std::optional<std::string> child = OpenedChild(line)) {
                names.push_back(*child);
                if (line.find("/>") != std::string::npos)
                    names.pop_back();
            } else if (line.find("</NewChild>") != std::string::npos && names.size() > 1) {
                names.pop_back();
            } else if (const std::optional<std::string> image = NamedImage(line)) {
                const uint8_t* data = nullptr;
                size_t size = 0;
                if (!Util::ResourceManager::Instance().FindEmbedded(String(image->c_str()), data, size)) {
                    std::string path;
                    for (const std::string& name : names) {
                        if (!path.empty())
                            path += '/';
                        path += name;
                    }
                    failures.push_back({Kind::MissingSkin, path, *image, {}, {}});
                }
            }
        }
    }
    return failures;
}

} // namespace EditorWalk
