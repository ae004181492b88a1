// Detection answers from the first bytes alone (the path has no extension here),
// the same for the file as for its header, with the media flag only for media types.
#include "zoriduz/audio/decode/DetectFileType.h"
#include "zoriduz/audio/decode/FileType.h"

#include "audio/MemoryFile.h"
#include "support/FuzzCheck.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Velmar::Decode;
    const bool acceptAifc = size > 0 && (data[size - 1] & 1);
    MemoryFile file(data, size);
    bool media = true;
    int type = -1;
    const bool known = DetectFileType(file.Path(), &media, &type, true, acceptAifc);
    bool headerMedia = true;
    int headerType = -1;
    const bool fromHeader = DetectFromHeader(data, std::min<size_t>(size, 2048), &headerMedia, &headerType, acceptAifc);
    FUZZ_CHECK(known == fromHeader && type == headerType && media == headerMedia);
    FUZZ_CHECK(known ? (type == Wav || type == Aiff || type == WindowsMedia || type == Rex) : type == 0);
    FUZZ_CHECK(media == (type == WindowsMedia));
    FUZZ_CHECK(size >= 12 || !known);
    return 0;
}
