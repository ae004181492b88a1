// Draws the editor's skin images from a manifest: one tab-separated row per image with its path
// under "UI/png/", width, height, kind, parameters (key=value, ";" between) and palette colour
// names ("," between; "#RRGGBB" and "#RRGGBB.AA" texts are taken as they are). Lines that are
// empty or start with "#" are skipped. The bytes depend on the manifest alone: no time, no
// random input, fixed encoder settings and no text chunks. A file whose bytes are already right
// is left alone, so its time stays.
//
// Kinds:
//   plate      a rounded panel: radius, line (outline width), hollow=1 (outline only),
//              rect=x,y,w,h (the panel's place, else the whole image); colours fill, outline
//   states     count panels stacked downwards, one colour per state
//   filmstrip  frames=N frames stacked downwards: style=wheel (a ribbed wheel turning) or
//              style=knob (an indicator turning); colours body, ribs or marker
//   meter      bars=N columns of lights=M lights, each bar pixels wide with gap pixels between
//              and light pixels tall (the last row a seam), filled from the bottom; colours
//              light, top light, ground
//   glyph      glyph=arrow-left|arrow-right|arrow-up|arrow-down|resize (a dot grip)|clear|preview|wave|power|text,
//              an optional plate behind it (plate=1), drawn inset=N pixels in from the image's edges
//              (0 unless given); text=... names the characters of a text glyph (A E K L M T V W and
//              1-8, in a pixel face of our own, centred); colours glyph, then the plate's fill and
//              outline; the tool icons of ToolGlyphs.h take the same parameters
//   lights     count lamps stacked downwards; one colour per lamp
//   banner     band=top,height and mark=x,y,radius: a field, a band and a ring around a triangle
//   alert      a warning triangle with an exclamation mark; colours triangle, mark
//
// Any row may carry a caption drawn over its image (caption=, font=, size=, caption_rect=, align=,
// caption_color=; see Caption.h), and a grip beneath that: grip=x,y,columns,rows puts 2 x 2 dots 3
// pixels apart from (x, y), in grip_color= (a colour as above, TextColor unless given). A grip
// marks where a handle laid over the image can be taken hold of.
//
// Usage: vesk-skingen <manifest> <output folder>

#include "Caption.h"
#include "ToolGlyphs.h"

#include "ui/core/AGGRenderer.h"
#include "ui/core/ColorText.h"
#include "ui/core/DIBits.h"
#include "vesk/ui/VeskPalette.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr float kPi = 3.14159265358979f;

struct Row {
    int line = 0;
    std::string path;
    int width = 0;
    int height = 0;
    std::string kind;
    std::map<std::string, std::string> params;
    std::vector<uint32_t> colors;
};

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

bool ReadInt(const std::string& text, int& value)
{
    try {
        size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

bool ReadColor(const UI::VeskPalette& palette, const std::string& name, uint32_t& color)
{
    if (!name.empty() && name.front() == '#') {
        const checked_value<unsigned> parsed = UI::ColorFromString(String(name.c_str()));
        if (!parsed)
            return false;
        color = *parsed;
        return true;
    }
    const std::optional<uint32_t> found = palette.GetColor(String(name.c_str()));
    if (!found)
        return false;
    color = *found;
    return true;
}

bool ParseRow(const UI::VeskPalette& palette, const std::string& text, int line, Row& row, std::string& error)
{
    const std::vector<std::string> cells = Split(text, '\t');
    if (cells.size() != 6) {
        error = "six tab-separated cells expected";
        return false;
    }
    row.line = line;
    row.path = cells[0];
    if (row.path.empty() || row.path.front() == '/' || row.path.find("..") != std::string::npos ||
        fs::path(row.path).extension() != ".png") {
        error = "the path must be a relative .png path without \"..\"";
        return false;
    }
    if (!ReadInt(cells[1], row.width) || !ReadInt(cells[2], row.height) || row.width <= 0 || row.height <= 0 ||
        row.width > 8192 || row.height > 8192) {
        error = "width and height must be 1 to 8192";
        return false;
    }
    row.kind = cells[3];
    for (const std::string& param : Split(cells[4], ';')) {
        if (param.empty())
            continue;
        const size_t equals = param.find('=');
        if (equals == std::string::npos) {
            error = "parameter without \"=\": " + param;
            return false;
        }
        row.params[param.substr(0, equals)] = param.substr(equals + 1);
    }
    for (const std::string& name : Split(cells[5], ',')) {
        uint32_t color = 0;
        if (!ReadColor(palette, name, color)) {
            error = "unknown colour: " + name;
            return false;
        }
        row.colors.push_back(color);
    }
    return true;
}

int IntParam(const Row& row, const char* name, int fallback)
{
    const auto found = row.params.find(name);
    int value = fallback;
    if (found != row.params.end() && !ReadInt(found->second, value))
        return fallback;
    return value;
}

std::string TextParam(const Row& row, const char* name)
{
    const auto found = row.params.find(name);
    return found == row.params.end() ? std::string() : found->second;
}

uint32_t ColorAt(const Row& row, size_t index, uint32_t fallback)
{
    return index < row.colors.size() ? row.colors[index] : fallback;
}

struct Box {
    float x, y, w, h;
};

// The outline of a rounded rectangle, clockwise.
void RoundedBox(const Box& box, float radius, std::vector<float>& xs, std::vector<float>& ys)
{
    xs.clear();
    ys.clear();
    radius = std::clamp(radius, 0.0f, std::min(box.w, box.h) / 2);
    const float cx[4] = {box.x + box.w - radius, box.x + box.w - radius, box.x + radius, box.x + radius};
    const float cy[4] = {box.y + radius, box.y + box.h - radius, box.y + box.h - radius, box.y + radius};
    const float start[4] = {-kPi / 2, 0, kPi / 2, kPi};
    constexpr int kSteps = 6;
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= kSteps; ++i) {
            const float angle = start[corner] + kPi / 2 * float(i) / kSteps;
            xs.push_back(cx[corner] + radius * std::cos(angle));
            ys.push_back(cy[corner] + radius * std::sin(angle));
        }
}

void DrawPlate(UI::AGGRenderer& renderer, const Box& box, float radius, float line, bool hollow, uint32_t fill,
               uint32_t outline)
{
    std::vector<float> xs, ys;
    if (!hollow) {
        RoundedBox(box, radius, xs, ys);
        renderer.FillPolygon(xs.data(), ys.data(), int(xs.size()), fill);
    }
    if (line > 0) {
        const float half = line / 2;
        RoundedBox({box.x + half, box.y + half, box.w - line, box.h - line}, radius - half, xs, ys);
        xs.push_back(xs.front());
        ys.push_back(ys.front());
        renderer.StrokePolyline(xs.data(), ys.data(), int(xs.size()), line, outline, 1.0f);
    }
}

// 5 x 7 pixel characters, one row a byte, the top row first, bit 4 the left column.
struct PixelCharacter {
    char c;
    uint8_t rows[7];
};
constexpr PixelCharacter kPixelFace[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}}, {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}}, {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}}, {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
};

const PixelCharacter* FindPixelCharacter(char c)
{
    for (const PixelCharacter& character : kPixelFace)
        if (character.c == c)
            return &character;
    return nullptr;
}

// The characters at the largest whole scale that fits, one scaled pixel between them, centred.
bool DrawPixelText(UI::AGGRenderer& renderer, const std::string& text, const Box& box, uint32_t color,
                   std::string& error)
{
    if (text.empty()) {
        error = "a text glyph needs text=";
        return false;
    }
    for (const char c : text)
        if (FindPixelCharacter(c) == nullptr) {
            error = std::string("no pixel character for: ") + c;
            return false;
        }
    const int count = int(text.size());
    const int columns = count * 5 + (count - 1);
    const int scale = std::min(int(box.w) / (columns + 2), int(box.h) / 9);
    if (scale < 1) {
        error = "the text does not fit the image";
        return false;
    }
    const float left = std::floor(box.x + (box.w - float(columns * scale)) / 2);
    const float top = std::floor(box.y + (box.h - float(7 * scale)) / 2);
    for (int i = 0; i < count; ++i) {
        const PixelCharacter& character = *FindPixelCharacter(text[size_t(i)]);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x) {
                if ((character.rows[y] & (0x10 >> x)) == 0)
                    continue;
                const float px = left + float((i * 6 + x) * scale), py = top + float(y * scale);
                const float xs[] = {px, px + float(scale), px + float(scale), px};
                const float ys[] = {py, py, py + float(scale), py + float(scale)};
                renderer.FillPolygon(xs, ys, 4, color);
            }
    }
    return true;
}

void DrawGlyph(UI::AGGRenderer& renderer, const std::string& glyph, const Box& box, uint32_t color)
{
    const float x = box.x, y = box.y, w = box.w, h = box.h;
    if (glyph == "arrow-right") {
        const float xs[] = {x, x + w, x};
        const float ys[] = {y, y + h / 2, y + h};
        renderer.FillPolygon(xs, ys, 3, color);
    } else if (glyph == "arrow-left") {
        const float xs[] = {x + w, x, x + w};
        const float ys[] = {y, y + h / 2, y + h};
        renderer.FillPolygon(xs, ys, 3, color);
    } else if (glyph == "arrow-up") {
        const float xs[] = {x, x + w, x + w / 2};
        const float ys[] = {y + h, y + h, y};
        renderer.FillPolygon(xs, ys, 3, color);
    } else if (glyph == "arrow-down") {
        const float xs[] = {x, x + w, x + w / 2};
        const float ys[] = {y, y, y + h};
        renderer.FillPolygon(xs, ys, 3, color);
    } else if (glyph == "resize") {
        // Six 2 x 2 dots in a triangle toward the lower right corner, on whole pixels.
        for (int a = 0; a < 3; ++a)
            for (int b = 0; a + b < 3; ++b) {
                const float left = std::floor(x + w) - 3 - 4 * float(a), top = std::floor(y + h) - 3 - 4 * float(b);
                const float xs[] = {left, left + 2, left + 2, left};
                const float ys[] = {top, top, top + 2, top + 2};
                renderer.FillPolygon(xs, ys, 4, color);
            }
    } else if (glyph == "clear") {
        const float inset = std::min(w, h) * 0.3f;
        renderer.DrawLine(x + inset, y + inset, x + w - inset, y + h - inset, 1.5f, color);
        renderer.DrawLine(x + w - inset, y + inset, x + inset, y + h - inset, 1.5f, color);
    } else if (glyph == "preview") {
        const float xs[] = {x + w * 0.35f, x + w * 0.72f, x + w * 0.35f};
        const float ys[] = {y + h * 0.28f, y + h * 0.5f, y + h * 0.72f};
        renderer.FillPolygon(xs, ys, 3, color);
    } else if (glyph == "wave") {
        // A few swings of a waveform across the middle.
        constexpr float kHeights[] = {0.5f, 0.3f, 0.7f, 0.2f, 0.8f, 0.35f, 0.65f, 0.5f};
        constexpr int kPoints = int(std::size(kHeights));
        for (int i = 0; i + 1 < kPoints; ++i) {
            const float x0 = x + w * (0.2f + 0.6f * float(i) / (kPoints - 1));
            const float x1 = x + w * (0.2f + 0.6f * float(i + 1) / (kPoints - 1));
            renderer.DrawLine(x0, y + h * kHeights[i], x1, y + h * kHeights[i + 1], 1.5f, color);
        }
    } else if (glyph == "power") {
        // A ring open at the top with a bar down into the opening: the switch's own sign.
        const float cx = x + w / 2, cy = y + h / 2 + h * 0.06f, r = std::min(w, h) * 0.42f;
        constexpr int kSteps = 16;
        std::vector<float> xs, ys;
        for (int i = 0; i <= kSteps; ++i) {
            const float angle = -kPi / 3 + (5 * kPi / 3) * float(i) / kSteps;
            xs.push_back(cx + r * std::cos(angle));
            ys.push_back(cy + r * std::sin(angle));
        }
        renderer.StrokePolyline(xs.data(), ys.data(), int(xs.size()), 1.4f, color, 1.0f);
        renderer.DrawLine(cx, y, cx, cy, 1.4f, color);
    }
}

// Letters and digits of the ringed source icons, 3 x 5 pixels, rows top first (bit 2 the left).
int FontRows(char c, const int*& rows)
{
    static const struct {
        char c;
        int rows[5];
    } kGlyphs[] = {
        {'A', {2, 5, 7, 5, 5}}, {'E', {7, 4, 6, 4, 7}}, {'K', {5, 6, 4, 6, 5}}, {'L', {4, 4, 4, 4, 7}},
        {'M', {5, 7, 7, 5, 5}}, {'T', {7, 2, 2, 2, 2}}, {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}},
        {'1', {2, 6, 2, 2, 7}}, {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}}, {'4', {5, 5, 7, 1, 1}},
        {'5', {7, 4, 6, 1, 6}}, {'6', {3, 4, 6, 5, 2}}, {'7', {7, 1, 2, 2, 2}}, {'8', {2, 5, 2, 5, 2}},
    };
    for (const auto& g : kGlyphs)
        if (g.c == c) {
            rows = g.rows;
            return 5;
        }
    return 0;
}

// A filled disc with a ring and a few characters centred in it.
bool DrawRinged(const Row& row, UI::DIBits& image, UI::AGGRenderer& renderer, std::string& error)
{
    const std::string text = TextParam(row, "text");
    // Centred on the width, the same distance down: where the amount arc runs round it.
    const float cx = float(row.width) / 2, cy = cx;
    const float r = float(IntParam(row, "ring", 7));
    const uint32_t ink = ColorAt(row, 0, 0xFFC3C3E0u);
    renderer.FillCircle(cx, cy, r, ColorAt(row, 1, 0xFF1A1A1Au));
    renderer.StrokeCircle(cx, cy, 1.0f, r, ink, 1.0f);
    const int width = int(text.size()) * 4 - 1;
    const int left = int(std::floor(cx)) - width / 2, top = int(std::floor(cy)) - 2;
    for (size_t i = 0; i < text.size(); ++i) {
        const int* rows = nullptr;
        if (FontRows(text[i], rows) == 0) {
            error = std::string("no glyph for ") + text[i];
            return false;
        }
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x) {
                const int px = left + int(i) * 4 + x, py = top + y;
                if ((rows[y] >> (2 - x) & 1) != 0 && px >= 0 && py >= 0 && px < row.width && py < row.height)
                    image.At(px, py) = ink;
            }
    }
    return true;
}

bool Draw(const Row& row, UI::DIBits& image, std::string& error)
{
    UI::AGGRenderer renderer(image, image.Bounds(), false);
    const float radius = float(IntParam(row, "radius", 3));
    const float line = float(IntParam(row, "line", 1));
    const bool hollow = IntParam(row, "hollow", 0) != 0;
    const int count = std::max(1, IntParam(row, "count", 1));

    if (row.kind == "plate") {
        Box box {0, 0, float(row.width), float(row.height)};
        if (const std::string rect = TextParam(row, "rect"); !rect.empty()) {
            const std::vector<std::string> parts = Split(rect, ',');
            int v[4] = {};
            if (parts.size() != 4 || !ReadInt(parts[0], v[0]) || !ReadInt(parts[1], v[1]) || !ReadInt(parts[2], v[2]) ||
                !ReadInt(parts[3], v[3])) {
                error = "rect must be x,y,w,h";
                return false;
            }
            box = {float(v[0]), float(v[1]), float(v[2]), float(v[3])};
        }
        DrawPlate(renderer, box, radius, line, hollow, ColorAt(row, 0, 0xFF1A1A1Au), ColorAt(row, 1, 0xFF4F4F4Fu));
        return true;
    }
    if (row.kind == "states" || row.kind == "lights") {
        const float step = float(row.height) / float(count);
        for (int i = 0; i < count; ++i) {
            const uint32_t color = ColorAt(row, size_t(i), 0xFFC3C3E0u);
            if (row.kind == "states") {
                DrawPlate(renderer, {0, step * float(i), float(row.width), step}, radius, line, false, color,
                          ColorAt(row, size_t(count), 0xFF4F4F4Fu));
            } else {
                const float r = std::min(float(row.width), step) / 2 - 1;
                renderer.FillCircle(float(row.width) / 2, step * (float(i) + 0.5f), r, color);
            }
        }
        return true;
    }
    if (row.kind == "filmstrip") {
        const int frames = IntParam(row, "frames", 1);
        if (frames <= 0 || row.height % frames != 0) {
            error = "the height must hold a whole number of frames";
            return false;
        }
        const float frameHeight = float(row.height / frames);
        const std::string style = TextParam(row, "style");
        const uint32_t body = ColorAt(row, 0, 0xFF1A1A1Au);
        const uint32_t mark = ColorAt(row, 1, 0xFFC3C3E0u);
        for (int f = 0; f < frames; ++f) {
            const float top = frameHeight * float(f);
            const float turn = frames > 1 ? float(f) / float(frames - 1) : 0.0f;
            if (style == "wheel") {
                DrawPlate(renderer, {1, top + 1, float(row.width) - 2, frameHeight - 2}, 2, 1, false, body, mark);
                // Ribs on a cylinder seen from the side: evenly spaced in angle, closer at the edges.
                constexpr int kRibs = 9;
                const float centre = top + frameHeight / 2, half = frameHeight / 2 - 3;
                for (int i = 0; i < kRibs; ++i) {
                    const float angle = (float(i) + turn) / kRibs * kPi - kPi / 2;
                    const float ribY = centre + half * std::sin(angle);
                    renderer.DrawLine(4, ribY, float(row.width) - 4, ribY, 1.0f, mark);
                }
            } else if (style == "knob") {
                const float cx = float(row.width) / 2, cy = top + frameHeight / 2;
                const float r = std::min(float(row.width), frameHeight) / 2 - 1;
                renderer.FillCircle(cx, cy, r, body);
                const float angle = kPi * (0.75f + 1.5f * turn);
                renderer.DrawLine(cx, cy, cx + r * std::cos(angle), cy + r * std::sin(angle), 2.0f, mark);
            } else {
                error = "filmstrip style must be wheel or knob";
                return false;
            }
        }
        return true;
    }
    if (row.kind == "glyph") {
        const Box whole {0, 0, float(row.width), float(row.height)};
        if (IntParam(row, "plate", 0) != 0)
            DrawPlate(renderer, whole, radius, line, hollow, ColorAt(row, 1, 0xFF1A1A1Au),
                      ColorAt(row, 2, 0xFF4F4F4Fu));
        const int inset = IntParam(row, "inset", 0);
        if (inset < 0 || 2 * inset >= row.width || 2 * inset >= row.height) {
            error = "inset must leave room for the glyph";
            return false;
        }
        const Box inner {float(inset), float(inset), float(row.width - 2 * inset), float(row.height - 2 * inset)};
        const std::string glyph = TextParam(row, "glyph");
        if (SkinGen::IsToolGlyph(glyph))
            return SkinGen::DrawToolGlyph(renderer, glyph, inner.x, inner.y, inner.w, inner.h,
                                          ColorAt(row, 0, 0xFFC3C3E0u));
        if (glyph == "text")
            return DrawPixelText(renderer, TextParam(row, "text"), inner, ColorAt(row, 0, 0xFFC3C3E0u), error);
        if (glyph != "arrow-right" && glyph != "arrow-left" && glyph != "arrow-up" && glyph != "arrow-down" &&
            glyph != "resize" && glyph != "clear" && glyph != "preview" && glyph != "wave" && glyph != "power") {
            error = "unknown glyph: " + glyph;
            return false;
        }
        DrawGlyph(renderer, glyph, inner, ColorAt(row, 0, 0xFFC3C3E0u));
        return true;
    }
    if (row.kind == "ringed")
        return DrawRinged(row, image, renderer, error);
    if (row.kind == "banner") {
        // A field, a band across it and a mark of a ring around a triangle; band=top,height and
        // mark=x,y,radius place them.
        const float w = float(row.width), h = float(row.height);
        const float field[] = {0, w, w, 0}, fieldY[] = {0, 0, h, h};
        renderer.FillPolygon(field, fieldY, 4, ColorAt(row, 0, 0xFF1A1A1Au));
        const std::vector<std::string> band = Split(TextParam(row, "band"), ',');
        const std::vector<std::string> mark = Split(TextParam(row, "mark"), ',');
        int b[2] = {}, m[3] = {};
        if (band.size() != 2 || mark.size() != 3 || !ReadInt(band[0], b[0]) || !ReadInt(band[1], b[1]) ||
            !ReadInt(mark[0], m[0]) || !ReadInt(mark[1], m[1]) || !ReadInt(mark[2], m[2])) {
            error = "a banner needs band=top,height and mark=x,y,radius";
            return false;
        }
        const float top = float(b[0]), bottom = float(b[0] + b[1]);
        const float bandY[] = {top, top, bottom, bottom};
        renderer.FillPolygon(field, bandY, 4, ColorAt(row, 1, 0xFF4F4F4Fu));
        const float cx = float(m[0]), cy = float(m[1]), r = float(m[2]);
        renderer.FillCircle(cx, cy, r, ColorAt(row, 2, 0xFFC3C3E0u));
        renderer.FillCircle(cx, cy, r * 0.78f, ColorAt(row, 0, 0xFF1A1A1Au));
        const float xs[] = {cx - r * 0.35f, cx + r * 0.5f, cx - r * 0.35f};
        const float ys[] = {cy - r * 0.5f, cy, cy + r * 0.5f};
        renderer.FillPolygon(xs, ys, 3, ColorAt(row, 2, 0xFFC3C3E0u));
        return true;
    }
    if (row.kind == "meter") {
        // Bars of lights filled from the bottom: each light a band with a seam row below it, the
        // top light (the over light) in its own colour.
        const int bars = IntParam(row, "bars", 2), bar = IntParam(row, "bar", 7), gap = IntParam(row, "gap", 1);
        const int lights = IntParam(row, "lights", 16), light = IntParam(row, "light", 3);
        if (bars <= 0 || bar <= 0 || gap < 0 || lights <= 0 || light <= 1 ||
            bars * bar + (bars - 1) * gap > row.width || lights * light > row.height) {
            error = "meter lights do not fit the image";
            return false;
        }
        const uint32_t lit = ColorAt(row, 0, 0xFFC3C3E0u), over = ColorAt(row, 1, lit);
        const uint32_t ground = ColorAt(row, 2, 0xFF000000u);
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                image.At(x, y) = ground;
        const int top = row.height - lights * light;
        for (int b = 0; b < bars; ++b)
            for (int i = 0; i < lights; ++i)
                for (int y = top + i * light; y < top + (i + 1) * light - 1; ++y)
                    for (int x = b * (bar + gap); x < b * (bar + gap) + bar; ++x)
                        image.At(x, y) = i == 0 ? over : lit;
        return true;
    }
    if (row.kind == "alert") {
        // A warning sign: a triangle across the image with an exclamation mark of a bar and a dot.
        const float w = float(row.width), h = float(row.height);
        const float xs[] = {w / 2, w - 1, 1}, ys[] = {1, h - 1, h - 1};
        renderer.FillPolygon(xs, ys, 3, ColorAt(row, 0, 0xFFE0B000u));
        const uint32_t mark = ColorAt(row, 1, 0xFF1A1A1Au);
        const float half = std::max(1.0f, w / 24), barX[] = {w / 2 - half, w / 2 + half, w / 2 + half, w / 2 - half};
        const float barY[] = {h * 0.3f, h * 0.3f, h * 0.7f, h * 0.7f};
        renderer.FillPolygon(barX, barY, 4, mark);
        renderer.FillCircle(w / 2, h * 0.83f, half * 1.2f, mark);
        return true;
    }
    error = "unknown kind: " + row.kind;
    return false;
}

// The dots of a grip=x,y,columns,rows parameter, on whole pixels; nothing without one.
bool DrawGrip(const Row& row, UI::DIBits& image, const UI::VeskPalette& palette, std::string& error)
{
    const std::string grip = TextParam(row, "grip");
    if (grip.empty())
        return true;
    const std::vector<std::string> parts = Split(grip, ',');
    int v[4] = {};
    if (parts.size() != 4 || !ReadInt(parts[0], v[0]) || !ReadInt(parts[1], v[1]) || !ReadInt(parts[2], v[2]) ||
        !ReadInt(parts[3], v[3]) || v[0] < 0 || v[1] < 0 || v[2] <= 0 || v[3] <= 0) {
        error = "grip must be x,y,columns,rows";
        return false;
    }
    // One past the last dot's pixels, wide enough for any count a manifest may write.
    const long long right = v[0] + 3LL * v[2] - 1, bottom = v[1] + 3LL * v[3] - 1;
    if (right > row.width || bottom > row.height) {
        error = "the grip does not fit the image";
        return false;
    }
    const std::string name = TextParam(row, "grip_color");
    uint32_t color = 0;
    if (!ReadColor(palette, name.empty() ? std::string("TextColor") : name, color)) {
        error = "unknown grip colour: " + name;
        return false;
    }
    for (int column = 0; column < v[2]; ++column)
        for (int line = 0; line < v[3]; ++line)
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    image.At(v[0] + 3 * column + x, v[1] + 3 * line + y) = color;
    return true;
}

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp)
{
}

// 8-bit RGBA, fixed filter and compression, no chunks beyond the image's own.
bool Encode(const UI::DIBits& image, std::vector<uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> rows(size_t(image.Width()) * size_t(image.Height()) * 4);
    std::vector<png_bytep> pointers;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    for (int y = 0; y < image.Height(); ++y) {
        uint8_t* row = rows.data() + size_t(y) * size_t(image.Width()) * 4;
        for (int x = 0; x < image.Width(); ++x) {
            const uint32_t pixel = image.At(x, y);
            row[x * 4 + 0] = uint8_t(pixel >> 16);
            row[x * 4 + 1] = uint8_t(pixel >> 8);
            row[x * 4 + 2] = uint8_t(pixel);
            row[x * 4 + 3] = uint8_t(pixel >> 24);
        }
        pointers.push_back(row);
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_IHDR(png, info, png_uint_32(image.Width()), png_uint_32(image.Height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WriteIfChanged(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            const std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == bytes)
                return true;
        }
    }
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    fs::path partial = path;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
            return false;
    }
    fs::rename(partial, path, error);
    return !error;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: vesk-skingen <manifest> <output folder>\n";
        return 2;
    }
    std::ifstream manifest(argv[1]);
    if (!manifest) {
        std::cerr << "vesk-skingen: cannot read " << argv[1] << "\n";
        return 1;
    }
    const UI::VeskPalette palette;
    const fs::path root = fs::path(argv[2]) / "UI" / "png";
    std::map<std::string, int> seen;
    std::string text;
    int line = 0;
    bool ok = true;
    while (std::getline(manifest, text)) {
        ++line;
        if (text.empty() || text.front() == '#')
            continue;
        Row row;
        std::string error;
        if (ParseRow(palette, text, line, row, error) && !seen.count(row.path)) {
            seen[row.path] = line;
            auto image = UI::DIBits::Create(row.width, row.height, 0x00000000u, true);
            std::vector<uint8_t> bytes;
            const auto colorOf = [&palette](const std::string& name, uint32_t& color) {
                return ReadColor(palette, name, color);
            };
            if (Draw(row, *image, error) && DrawGrip(row, *image, palette, error) &&
                SkinGen::DrawCaption(row.params, *image, colorOf, error)) {
                if (!Encode(*image, bytes) || !WriteIfChanged(root / row.path, bytes))
                    error = "cannot write " + (root / row.path).string();
            }
        } else if (error.empty()) {
            error = "already made on line " + std::to_string(seen[row.path]);
        }
        if (!error.empty()) {
            std::cerr << argv[1] << ":" << line << ": " << error << "\n";
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
