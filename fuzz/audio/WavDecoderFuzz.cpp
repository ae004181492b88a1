// WAV headers and data: see DecoderChecks.h for what must hold.
#include "zoriduz/audio/decode/wav/Decoder.h"

#include "audio/DecoderChecks.h"
#include "audio/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file(data, size);
    Velmar::Decode::Result result;
    Velmar::Decode::WAV::Decoder decoder(file.Path(), &result, {Velmar::Decode::FourCC("vess")});
    CheckDecoder(decoder, result, size, 24);
    return 0;
}
