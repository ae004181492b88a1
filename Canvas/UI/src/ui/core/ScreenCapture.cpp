/*
 * Fits rectangles to the desktop's work area and turns rendered pixels into a clipboard bitmap, a
 * new image or a PNG. Both functions that take a frame need its context to be a MemoryDrawContext,
 * whose GrabBitmap supplies the picture. CopyFrameAreaToClipboard repaints the frame around its
 * grab, whereas GrabFrameRect takes what is already drawn. Rect edges are inclusive, so a width of
 * w ends at left + w - 1.
 */
#include "ui/core/ScreenCapture.h"

#include "kvbase/util/Clipboard.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"
#include "platform/window/WindowSystem.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/MessageBox.h"
#include "ui/core/PngWriter.h"

namespace UI {

namespace Native {

Rect GetMonitorWorkArea(const Rect& rect)
{
    const Platform::Window::Rect area = Platform::Window::WindowSystem::Current().GetWorkArea();
    if (area.IsEmpty())
        return rect;
    // Rect lists its edges as left, right, top, bottom.
    return {area.left, area.right, area.top, area.bottom};
}

// Shrinks first and moves second: once the size fits, one shift per axis is enough. With no known
// work area, the rectangle itself serves as the area and comes back unchanged.
Rect FitRectToWorkArea(const Rect& rect)
{
    const Rect work = GetMonitorWorkArea(rect);
    if (work.IsEmpty())
        return rect;
    Rect fitted = rect;
    if (work.Width() < fitted.Width())
        fitted.right = fitted.left + work.Width() - 1;
    if (work.Height() < fitted.Height())
        fitted.bottom = fitted.top + work.Height() - 1;
    // The union equals the work area only when the rectangle already lies inside it.
    if (work.Union(fitted) == work)
        return fitted;
    // With a work area of 0 to 999 and a rectangle of 900 to 1099, dx is 999 - 1099 = -100, giving
    // 800 to 999.
    const int dx = fitted.left < work.left     ? work.left - fitted.left
                   : fitted.right > work.right ? work.right - fitted.right
                                               : 0;
    const int dy = fitted.top < work.top         ? work.top - fitted.top
                   : fitted.bottom > work.bottom ? work.bottom - fitted.bottom
                                                 : 0;
    return {fitted.left + dx, fitted.right + dx, fitted.top + dy, fitted.bottom + dy};
}

uint32_t GetScreenPixelColour(const Point& point)
{
    return Platform::Window::WindowSystem::Current().GetScreenPixel({point.x, point.y}) | 0xFF000000u;
}

} // namespace Native

namespace {

// Writes the least significant byte first whatever the host's byte order, so 72 becomes 48 00 00
// 00 in hexadecimal. The caller must have sized the buffer to at least at + 4.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

std::vector<uint8_t> MakeClipboardBitmap(const DIBits& image, const Rect& area)
{
    constexpr size_t kHeaderSize = 40;
    // What lies outside the image was never rendered.
    const Rect cut = image.Pixels() ? area.Intersect({0, image.Width() - 1, 0, image.Height() - 1}) : Rect {};
    // An empty cut gives zero dimensions, and the result is then the 40-byte header alone.
    const int width = cut.IsEmpty() ? 0 : cut.Width();
    const int height = cut.IsEmpty() ? 0 : cut.Height();
    // Widened before multiplying so that the product is not computed in int. Four bytes a pixel
    // keep each row a multiple of four, so no row padding is needed.
    const size_t imageSize = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::vector<uint8_t> bytes(kHeaderSize + imageSize, 0);
    PutWord(bytes, 0, kHeaderSize);
    PutWord(bytes, 4, static_cast<uint32_t>(width));
    PutWord(bytes, 8, static_cast<uint32_t>(height));
    bytes[12] = 1;  // planes
    bytes[14] = 32; // bits a pixel
    PutWord(bytes, 20, static_cast<uint32_t>(imageSize));
    PutWord(bytes, 24, 72); // pixels a metre
    PutWord(bytes, 28, 72);
    size_t at = kHeaderSize;
    // y counts from the cut's top, so the walk starts at its last row to match the bottom-up
    // layout that a positive height declares.
    for (int y = height - 1; y >= 0; --y) {
        // The stride counts pixels, not bytes, because it is added to a uint32_t pointer.
        const uint32_t* row = image.Pixels() + static_cast<ptrdiff_t>(cut.top + y) * image.Stride() + cut.left;
        for (int x = 0; x < width; ++x, at += 4)
            PutWord(bytes, at, row[x]);
    }
    return bytes;
}

void CopyFrameAreaToClipboard(Frame* frame)
{
    // The cast also yields null for a different kind of context, and the clipboard is then left
    // alone.
    auto* context = frame ? dynamic_cast<MemoryDrawContext*>(frame->GetDrawContext()) : nullptr;
    if (context == nullptr)
        return;
    const Rect area = frame->GetDesignHooks().GetCaptureRect();
    if (area.IsEmpty())
        return;
    // The frame's own coordinates, starting at 0 whatever its position. The whole frame is
    // repainted, not just the captured area.
    const Rect whole {0, frame->GetFrameRect().Width() - 1, 0, frame->GetFrameRect().Height() - 1};
    // The picture is the frame's windows without the design overlay.
    const bool wasExcluded = frame->IsDesignExcluded();
    frame->SetDesignExcluded(true);
    frame->Invalidate(whole, false);
    frame->Paint();
    const std::shared_ptr<DIBits> image = context->GrabBitmap();
    // The previous flag is restored and painted before the image is tested, so a failed grab still
    // leaves the frame as it was. The grab has to stay between the two paints.
    frame->SetDesignExcluded(wasExcluded);
    frame->Invalidate(whole, false);
    frame->Paint();
    if (!image)
        return;
    Util::Clipboard::SetData(reinterpret_cast<Util::Clipboard::OwnerWindow>(frame->GetNativeWindow()),
                             checked_value<unsigned>(kClipboardBitmapFormat), MakeClipboardBitmap(*image, area),
                             String());
}

std::shared_ptr<DIBits> GrabFrameRect(Frame* frame, const Rect& rect)
{
    auto* context = frame ? dynamic_cast<MemoryDrawContext*>(frame->GetDrawContext()) : nullptr;
    if (context == nullptr || rect.IsEmpty())
        return nullptr;
    const std::shared_ptr<DIBits> picture = context->GrabBitmap();
    if (!picture || !picture->Pixels())
        return nullptr;
    // Coordinates outside the picture are dropped, so the result can be smaller than rect and its
    // pixel (0, 0) is the cut's top-left corner.
    const Rect cut = rect.Intersect({0, picture->Width() - 1, 0, picture->Height() - 1});
    if (cut.IsEmpty())
        return nullptr;
    auto grabbed = DIBits::Create(cut.Width(), cut.Height(), 0, false);
    if (!grabbed || !grabbed->Pixels())
        return nullptr;
    for (int y = 0; y < cut.Height(); ++y) {
        const uint32_t* from = picture->Pixels() + static_cast<ptrdiff_t>(cut.top + y) * picture->Stride() + cut.left;
        uint32_t* to = grabbed->Pixels() + static_cast<ptrdiff_t>(y) * grabbed->Stride();
        // Forces alpha to 255 and leaves the colour bits as they are.
        for (int x = 0; x < cut.Width(); ++x)
            to[x] = from[x] | 0xFF000000u;
    }
    return grabbed;
}

namespace PNG {

// Splits the packed pixels into three float planes, which the bitmap refers to by row pointers.
int WritePixels(const DIBits& image, const String& path, bool optimise)
{
    const int width = image.Width();
    const int height = image.Height();
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Sized in full here because the row pointers taken below would dangle if a vector grew. The
    // planes must also outlive the WriteFile call.
    std::vector<float> red(count), green(count), blue(count);
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    for (int y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        bitmap.red.push_back(red.data() + row);
        bitmap.green.push_back(green.data() + row);
        bitmap.blue.push_back(blue.data() + row);
        const uint32_t* pixels = image.Pixels() + static_cast<ptrdiff_t>(y) * image.Stride();
        for (int x = 0; x < width; ++x) {
            // Values stay on the 0 to 255 scale: 0xFF336699 becomes 51, 102 and 153. Alpha is not
            // read.
            red[row + x] = static_cast<float>((pixels[x] >> 16) & 0xFF);
            green[row + x] = static_cast<float>((pixels[x] >> 8) & 0xFF);
            blue[row + x] = static_cast<float>(pixels[x] & 0xFF);
        }
    }
    WriteSettings settings;
    settings.filter = 5;
    settings.strategy = 0;
    settings.tooFarDistance = 4096;
    settings.memoryLevel = 9;
    return WriteFile(Util::Path::ToNative(path), bitmap, false, optimise, settings, nullptr, nullptr);
}

} // namespace PNG

} // namespace UI
