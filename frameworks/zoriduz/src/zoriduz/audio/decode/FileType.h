#pragma once

#include <cstdint>

namespace Velmar::Decode {

// What detection says a sample file is. Only Wav and Aiff are decoded.
enum FileType : int32_t {
    WindowsMedia = 1,
    Wav = 2,
    Aiff = 3,
    Flac = 4,
    Ogg = 6,
    Rex = 7,
    MediaFoundation = 10,
};

} // namespace Velmar::Decode
