#include "program-rig/ProgramWindow.h"

#include "program-rig/Patience.h"
#include "program-rig/X11Capture.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace ProgramRig {

namespace {

// Three times a drawer's slide.
constexpr auto kQuiet = std::chrono::milliseconds(450);

// The meter of the output strip moves with whatever plays: blanked before pictures are compared.
std::vector<uint32_t> WithoutMeter(std::vector<uint32_t> picture)
{
    if (picture.size() != size_t(kWindowWidth) * kWindowHeight)
        return picture;
    for (int y = kMenuBand; y < kMenuBand + 62; ++y)
        std::fill_n(picture.begin() + y * kWindowWidth + 650, 230, 0u);
    return picture;
}

} // namespace

int TitlesInBand(const std::vector<uint32_t>& pixels, int width)
{
    if (pixels.size() < static_cast<size_t>(width) * kMenuBand)
        return 0;
    const uint32_t background = pixels[0];
    int titles = 0, blank = width;
    for (int x = 0; x < width; ++x) {
        bool text = false;
        for (int y = 0; y < kMenuBand - 1 && !text; ++y)
            text = pixels[static_cast<size_t>(y) * width + x] != background;
        if (text && blank > 6)
            ++titles;
        blank = text ? 0 : blank + 1;
    }
    return titles;
}

std::vector<uint32_t> CaptureWindow(Display* display, ::Window window)
{
    // Read from the screen where the window lies wholly on it: the window's own contents leave the
    // windows it opens over itself (the mixer, the macro controls) black.
    const ::Window root = DefaultRootWindow(display);
    int x = 0, y = 0;
    ::Window child = 0;
    XWindowAttributes screen {};
    if (XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child) &&
        XGetWindowAttributes(display, root, &screen) && x >= 0 && y >= 0 && x + kWindowWidth <= screen.width &&
        y + kWindowHeight <= screen.height)
        return CaptureX11Window(display, root, x, y, kWindowWidth, kWindowHeight);
    return CaptureX11Window(display, window, 0, 0, kWindowWidth, kWindowHeight);
}

::Window PaintedMainWindow(Display* display)
{
    const ::Window window = NextMappedWindow(display, "Tolvane Vesk 2");
    if (window == 0)
        return 0;
    const bool painted = Within([&] {
        const std::vector<uint32_t> pixels = CaptureWindow(display, window);
        // More than sixteen colours under the band. The picture is taken again and again until it
        // shows, so only every seventh pixel is looked at (a painted editor has many colours
        // everywhere) and only until the seventeenth colour.
        std::vector<uint32_t> seen;
        for (size_t i = std::min<size_t>(pixels.size(), size_t(kWindowWidth) * kMenuBand);
             i < pixels.size() && seen.size() <= 16; i += 7)
            if (std::find(seen.begin(), seen.end(), pixels[i]) == seen.end())
                seen.push_back(pixels[i]);
        return seen.size() > 16;
    });
    return painted ? window : 0;
}

bool ShowsItsBand(Display* display, ::Window window)
{
    return Within([&] { return TitlesInBand(CaptureWindow(display, window), kWindowWidth) == 3; });
}

std::optional<std::vector<uint32_t>> AtRest(Display* display, ::Window window)
{
    std::vector<uint32_t> last = WithoutMeter(CaptureWindow(display, window));
    auto changed = std::chrono::steady_clock::now();
    const bool rested = Within([&] {
        std::vector<uint32_t> now = WithoutMeter(CaptureWindow(display, window));
        if (now != last) {
            last = std::move(now);
            changed = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - changed > kQuiet;
    });
    if (!rested)
        return std::nullopt;
    return CaptureWindow(display, window);
}

} // namespace ProgramRig
