// AIFF and AIFC headers and data: see DecoderChecks.h for what must hold.
#include "zoriduz/audio/decode/aiff/Decoder.h"

#include "audio/DecoderChecks.h"
#include "audio/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file(data, size);
    Velmar::Decode::Result result;
    Velmar::Decode::AIFF::Decoder decoder(file.Path(), &result, {Velmar::Decode::FourCC("vess")});
    CheckDecoder(decoder, result, size, 6, [](uint64_t, size_t fileSize) { return uint64_t {fileSize}; });
    return 0;
}
