// A manifest row's caption keys are a designer's text: any values are drawn or refused with a
// message, and a caption drawn into its rect writes no pixel outside it.
#include "skingen/Caption.h"

#include "support/FuzzCheck.h"

#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr uint32_t kBackground = 0xFF203040u;

bool ColorOf(const std::string& name, uint32_t& color)
{
    if (name == "TextColor") {
        color = 0xFFE0E0E0u;
        return true;
    }
    if (name.size() == 7 && name[0] == '#' &&
        name.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
        color = 0xFF000000u | uint32_t(std::stoul(name.substr(1), nullptr, 16));
        return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Two bytes of image size, then "key=value" lines as the manifest's row carries them.
    if (size < 2 || size > 4096)
        return 0;
    const int width = 1 + data[0] % 96, height = 1 + data[1] % 48;
    std::map<std::string, std::string> params;
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
    for (std::string line; std::getline(lines, line);)
        if (const size_t equals = line.find('='); equals != std::string::npos)
            params[line.substr(0, equals)] = line.substr(equals + 1);

    const std::shared_ptr<UI::DIBits> image = UI::DIBits::Create(width, height, kBackground, true);
    FUZZ_CHECK(image != nullptr);
    std::string error;
    const bool drawn = SkinGen::DrawCaption(params, *image, ColorOf, error);
    FUZZ_CHECK(drawn || !error.empty());
    if (!drawn)
        return 0;
    // Drawn: the pixels outside the rect it names are the background still.
    // Without a caption nothing is drawn, whatever rect is named.
    long long left = 0, top = 0, right = width, bottom = height;
    if (const auto rect = params.find("caption_rect"); rect != params.end() && params.count("caption") != 0) {
        char comma = 0;
        long long w = 0, h = 0;
        std::istringstream(rect->second) >> left >> comma >> top >> comma >> w >> comma >> h;
        right = left + w;
        bottom = top + h;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < left || x >= right || y < top || y >= bottom)
                FUZZ_CHECK(image->At(x, y) == kBackground);
    return 0;
}
