/*
 * Names a sample file's type from its leading bytes and, when asked, falls back on its extension.
 * Both path-based entry points go through Detect and differ only in the standalone flag; it reads
 * the start of the file and hands it to DetectFromHeader. There the first matching signature
 * answers, so the order of the tests matters where signatures overlap. Nothing is kept between
 * calls.
 */
#include "zoriduz/audio/decode/DetectFileType.h"

#include "zoriduz/audio/File.h"
#include "zoriduz/audio/decode/FileType.h"

#include "kvbase/util/io/Path.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Velmar::Decode {

namespace {

constexpr std::size_t kHeaderBytes = 2048;
// The furthest four-letter tag sits at offset 8 and ends at byte 12, so this minimum covers every
// At call below.
constexpr std::size_t kMinimumBytes = 12;

constexpr uint8_t kAsfHeaderGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                        0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

// Does no bounds check of its own: callers must first have made sure of kMinimumBytes. The
// terminating zero of text is not compared.
bool At(const uint8_t* bytes, std::size_t offset, const char* text)
{
    return std::memcmp(bytes + offset, text, std::strlen(text)) == 0;
}

// An MPEG audio frame header: 11 sync bits, a version other than reserved, a
// layer, a bitrate index other than "bad" and a sampling rate index other than reserved.
bool IsMpegFrame(const uint8_t* b)
{
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return false;
    // For the bytes FF FB 90 this gives version 3, layer 1, bitrate 9 and rate 0, which is
    // accepted.
    const int version = (b[1] >> 3) & 3;
    const int layer = (b[1] >> 1) & 3;
    const int bitrate = b[2] >> 4;
    const int rate = (b[2] >> 2) & 3;
    return version != 1 && layer != 0 && bitrate != 15 && rate != 3;
}

// Returns true so that a caller can set the outputs and finish in one statement; either output may
// be null.
bool Answer(bool* mediaFormat, int* fileType, int type, bool media)
{
    if (mediaFormat)
        *mediaFormat = media;
    if (fileType)
        *fileType = type;
    return true;
}

} // namespace

// When DetectFromHeader gets here, its Windows Media test has already taken ID3, MPEG frames and
// ASF, so only "ftyp" can still match there.
bool IsCompressedContainer(const uint8_t* bytes, std::size_t count)
{
    if (count < kMinimumBytes)
        return false;
    count = std::min(count, kHeaderBytes);
    return At(bytes, 4, "ftyp") || At(bytes, 0, "ID3") || IsMpegFrame(bytes) ||
           (count >= sizeof kAsfHeaderGuid && std::memcmp(bytes, kAsfHeaderGuid, sizeof kAsfHeaderGuid) == 0);
}

bool DetectFromHeader(const uint8_t* bytes, std::size_t count, bool* mediaFormat, int* fileType, bool acceptAifc,
                      bool standalone)
{
    if (mediaFormat)
        *mediaFormat = false;
    if (fileType)
        *fileType = 0;
    if (count < kMinimumBytes)
        return false;
    if (At(bytes, 0, "RIFF") && At(bytes, 8, "WAVE"))
        return Answer(mediaFormat, fileType, Wav, false);
    // With acceptAifc false an AIFC header matches no test here, and the answer is left to the
    // extension if Detect may use it.
    if (At(bytes, 0, "FORM") && (At(bytes, 8, "AIFF") || (acceptAifc && At(bytes, 8, "AIFC"))))
        return Answer(mediaFormat, fileType, Aiff, false);
    if (standalone && At(bytes, 0, "fLaC"))
        return Answer(mediaFormat, fileType, Flac, true);
    if (standalone && At(bytes, 0, "OggS"))
        return Answer(mediaFormat, fileType, Ogg, true);
    // In place of the media runtime's validation: the ASF header object, or MP3.
    if ((count >= sizeof kAsfHeaderGuid && std::memcmp(bytes, kAsfHeaderGuid, sizeof kAsfHeaderGuid) == 0) ||
        At(bytes, 0, "ID3") || IsMpegFrame(bytes))
        return Answer(mediaFormat, fileType, WindowsMedia, true);
    // In place of the standalone's media framework opening the file.
    if (standalone && IsCompressedContainer(bytes, count))
        return Answer(mediaFormat, fileType, MediaFoundation, true);
    if (At(bytes, 0, "CAT ") && At(bytes, 8, "REX2"))
        return Answer(mediaFormat, fileType, Rex, false);
    return false;
}

namespace {

bool Detect(const String& path, bool* mediaFormat, int* fileType, bool useExtension, bool acceptAifc, bool standalone)
{
    // Cleared here as well as in DetectFromHeader, since a file that cannot be opened or read
    // returns before that call.
    if (mediaFormat)
        *mediaFormat = false;
    if (fileType)
        *fileType = 0;

    std::vector<uint8_t> header;
    {
        bool opened = false;
        File file(path, &opened, File::OpenRead, nullptr);
        // A file under 12 bytes is refused even with useExtension, so an empty .wav is not
        // reported as Wav.
        if (!opened || file.GetSize() < kMinimumBytes)
            return false;
        // Read wants exactly the count it is given, so the request is cut to the file size: 100
        // bytes for a 100-byte file, 2048 for anything larger.
        header.resize(static_cast<std::size_t>(std::min<uint64_t>(file.GetSize(), kHeaderBytes)));
        const uint64_t start = 0;
        if (!file.Read(header.size(), header.data(), &start, nullptr))
            return false;
    }
    if (DetectFromHeader(header.data(), header.size(), mediaFormat, fileType, acceptAifc, standalone))
        return true;
    if (!useExtension)
        return false;

    // Reached only when the header was not recognised, so WAV content in a file named .mp3 is
    // still Wav.
    const String extension = Util::Path::GetExtension(path).ToLower();
    const auto is = [&](const char* text) { return extension.Equals(text); };
    if (is("wav") || is("bwf"))
        return Answer(mediaFormat, fileType, Wav, false);
    if (is("aif") || is("aiff"))
        return Answer(mediaFormat, fileType, Aiff, false);
    if (is("wma") || is("mp3") || is("wmv") || is("asf"))
        return Answer(mediaFormat, fileType, WindowsMedia, true);
    if (is("rc2") || is("rcy"))
        return Answer(mediaFormat, fileType, Rex, false);
    return false;
}

} // namespace

bool DetectFileType(const String& path, bool* mediaFormat, int* fileType, bool useExtension, bool acceptAifc)
{
    return Detect(path, mediaFormat, fileType, useExtension, acceptAifc, false);
}

bool DetectFileTypeStandalone(const String& path, bool* mediaFormat, int* fileType, bool useExtension, bool acceptAifc)
{
    return Detect(path, mediaFormat, fileType, useExtension, acceptAifc, true);
}

} // namespace Velmar::Decode
