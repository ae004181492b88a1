#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace UI {

class DIBits;
class Frame;

namespace Native {

// The usable desktop area for a rectangle; the rectangle itself when none is known. UI thread.
Rect GetMonitorWorkArea(const Rect& rect);
// The rectangle cut to the work area's size and moved inside it. UI thread.
Rect FitRectToWorkArea(const Rect& rect);
// The screen pixel as 0xFFRRGGBB. UI thread.
uint32_t GetScreenPixelColour(const Point& point);

} // namespace Native

// The area of the image in the clipboard's device-independent bitmap layout: a 40-byte header,
// 32 bits a pixel, the bottom row first. The area is cut to the image. Any thread.
std::vector<uint8_t> MakeClipboardBitmap(const DIBits& image, const Rect& area);

// The clipboard's device-independent bitmap format.
inline constexpr unsigned kClipboardBitmapFormat = 8;

// Renders the frame's capture area with the design overlay and puts it on the clipboard as a
// bitmap. UI thread.
void CopyFrameAreaToClipboard(Frame* frame);

// The frame's current pixels inside rect, cut to the picture and made opaque; none without a
// memory drawing context or for an empty rect. UI thread.
std::shared_ptr<DIBits> GrabFrameRect(Frame* frame, const Rect& rect);

namespace PNG {
// The image as an 8-bit PNG without alpha, optimised unless asked not to (the search for the
// smallest file takes far longer than the writing); the writer's result. UI thread.
int WritePixels(const DIBits& image, const String& path, bool optimise = true);
} // namespace PNG

} // namespace UI
