#pragma once

#include "kvbase/util/text/String.h"

#include <cstddef>
#include <cstdint>

namespace Velmar::Decode {

// Decides the type of a sample file from its first bytes and then, with
// useExtension, from its extension. mediaFormat is set for types only a media
// framework could read. Both outputs are 0 when the answer is false.
// Windows Media (ASF or MP3) is recognised from its header bytes; no media
// framework is asked to open a file.
// Any thread; not real-time safe (opens and reads the file).
bool DetectFileType(const String& path, bool* mediaFormat, int* fileType, bool useExtension, bool acceptAifc);

// The standalone program's detection: the same, and besides FLAC and Ogg from their
// first bytes and, after Windows Media, a container a media framework would open
// (MP4 and the others of IsCompressedContainer) as MediaFoundation.
bool DetectFileTypeStandalone(const String& path, bool* mediaFormat, int* fileType, bool useExtension, bool acceptAifc);

// The header test alone, over at most the first 2048 bytes of a file; standalone
// adds the standalone program's types. Any thread; real-time safe.
bool DetectFromHeader(const uint8_t* bytes, std::size_t count, bool* mediaFormat, int* fileType, bool acceptAifc,
                      bool standalone = false);

// Whether the first bytes (at most 2048) are a compressed container a media
// framework would open: MPEG audio (an ID3 tag or a frame sync), MP4 ("ftyp"
// at byte 4) or ASF. Any thread; real-time safe.
bool IsCompressedContainer(const uint8_t* bytes, std::size_t count);

} // namespace Velmar::Decode
