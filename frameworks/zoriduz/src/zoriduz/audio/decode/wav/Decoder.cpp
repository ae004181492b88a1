/*
 * Maps one continuous run of frames onto the stretches of a RIFF WAVE file that hold sound.
 * ParseHeader needs the format from ParseFormat first, then records each sound chunk as a segment
 * of whole frames and adds them up in frameCount_. ReadRaw finds the segment of a start frame and
 * leaves segmentIndex_ and segmentOffset_ at the next unread byte, so a continuing read goes on
 * without a search. That cursor is shared by all reads, so continuing is right only straight after
 * the read it follows.
 */
#include "zoriduz/audio/decode/wav/Decoder.h"

#include "zoriduz/audio/decode/ByteOrder.h"

#include <algorithm>

namespace Velmar::Decode::WAV {

namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
// Tag 2, channels 2, rate 4, byte rate 4, block alignment 2 and bits per sample 2.
constexpr uint32_t kFormatBytes = 16;
// Valid bits 2, channel mask 4 and the sub-format GUID 16.
constexpr uint32_t kExtensionBytes = 22;
// Beyond these the file is damaged rather than unusual.
constexpr uint32_t kMaxChannels = 24;
constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 1000000;

// The tail every standard sub-format GUID shares: -0000-0010-8000-00AA00389B71.
constexpr uint8_t kGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

Result Refuse(int32_t code, const String& message)
{
    return {code, message};
}

} // namespace

Decoder::Decoder(const String& path, Result* result, std::vector<uint32_t> extraChunkCodes)
    : FileDecoder(path, std::move(extraChunkCodes))
{
    const Result parsed = ParseOpened();
    if (result)
        *result = parsed;
}

void Decoder::GetSampleFormat(int* bits, bool* isFloat) const
{
    // The declared size, not rounded: 20 bits are reported as 20 though each sample takes 3 bytes.
    if (bits)
        *bits = bitsPerSample_;
    if (isFloat)
        *isFloat = float_;
}

void Decoder::ResetHeader()
{
    bitsPerSample_ = 0;
    // ParseHeader appends to this list, so a second parse without the clear would hold the sound
    // twice.
    segments_.clear();
    segmentIndex_ = 0;
    segmentOffset_ = 0;
}

bool Decoder::ReadLe32(uint32_t& value)
{
    uint8_t b[4];
    if (!file_->Read(4, b, nullptr, nullptr))
        return false;
    value = Le32(b);
    return true;
}

// The file must stand at the start of a chunk. On success it stands at the size field, which the
// caller has to read and check itself; only the chunks passed over are checked here, and one that
// runs past the end of the file ends the search.
bool Decoder::FindChunk(uint32_t wanted, bool withExtras)
{
    if (BytesLeft() < 4)
        return false;
    for (;;) {
        uint32_t code;
        if (!ReadLe32(code))
            return false;
        if (code == wanted || (withExtras && IsExtraCode(code)))
            return true;
        uint32_t size;
        if (BytesLeft() < 4 || !ReadLe32(size) || size > BytesLeft())
            return false;
        uint64_t skip = size;
        // The pad byte is skipped only if something follows it. A chunk of size 5 with 7 bytes
        // left skips 6; with 6 left it skips 5, and the test below ends the search either way.
        if ((size & 1) && skip + 1 < BytesLeft())
            ++skip;
        if (!file_->Seek(file_->GetPosition() + skip) || BytesLeft() < 4)
            return false;
    }
}

Result Decoder::ParseFormat()
{
    const auto at = [this](const char* text) { return String(text).ArgUInt64(file_->GetPosition()); };
    if (!FindChunk(FourCC("fmt "), false))
        return Refuse(Result::FormatError, String("Cannot find format chunk"));
    uint32_t formatSize;
    if (!ReadLe32(formatSize))
        return Refuse(Result::FormatError, at("Can't read format chunk size at %1"));
    if (formatSize < kFormatBytes)
        return Refuse(
            Result::FormatError,
            String("Format chunk is %1 bytes, expected at least %2 bytes").ArgUInt(formatSize).ArgUInt(kFormatBytes));
    // Kept so that the seek at the end can use the declared size, whether 16 bytes were read or
    // the extension as well.
    const uint64_t formatStart = file_->GetPosition();
    uint8_t f[kFormatBytes];
    if (!file_->Read(sizeof f, f, nullptr, nullptr))
        return Refuse(Result::ReadError, at("Can't read format chunk at %1"));
    // The byte rate at f + 8 and the block alignment at f + 12 are not looked at; channels and
    // bits alone decide the format.
    const uint16_t tag = Le16(f);
    const uint32_t channels = Le16(f + 2);
    const uint32_t rate = Le32(f + 4);
    const uint32_t bits = Le16(f + 14);

    bool isFloat;
    if (tag == kTagPcm || tag == kTagFloat) {
        isFloat = tag == kTagFloat;
    } else if (tag == kTagExtensible) {
        uint8_t sizeBytes[2];
        if (!file_->Read(2, sizeBytes, nullptr, nullptr))
            return Refuse(Result::ReadError, at("Reading extensible extra bytes failed at %1"));
        const uint32_t extension = Le16(sizeBytes);
        if (extension < kExtensionBytes)
            return Refuse(
                Result::FormatError,
                String("Expected wave format extensible chunk, but only %1 extra bytes found").ArgUInt(extension));
        uint8_t e[kExtensionBytes];
        if (!file_->Read(sizeof e, e, nullptr, nullptr))
            return Refuse(Result::ReadError, at("Reading wave format extensible chunk failed at %1"));
        // Skips the valid bits and the channel mask. The first four GUID bytes carry a plain
        // format tag, and the other twelve must match the shared tail for that tag to mean
        // anything.
        const uint8_t* guid = e + 6;
        const uint32_t first = Le32(guid);
        const bool standard = std::equal(guid + 4, guid + 16, kGuidTail);
        if (!standard || (first != kTagPcm && first != kTagFloat)) {
            String text = String("%1/%2/%3/%4%4%4%4%4%4%4%4")
                              .ArgUInt(first, 16)
                              .ArgUInt(Le16(guid + 4), 16)
                              .ArgUInt(Le16(guid + 6), 16);
            for (int i = 8; i < 16; ++i)
                text = text.ArgUInt(guid[i], 16);
            return Refuse(Result::FormatError, String("Invalid wave format extensible subtype GUID %1").Arg(text));
        }
        isFloat = first == kTagFloat;
    } else {
        return Refuse(Result::FormatError, String("Bad wave format tag: %1").ArgShort(static_cast<int16_t>(tag)));
    }

    if (channels == 0 || channels > kMaxChannels)
        return Refuse(Result::FormatError, String("Invalid channel count: %1").ArgUInt(channels));
    if (rate < kMinRate || rate > kMaxRate)
        return Refuse(Result::FormatError, String("Invalid sampling rate: %1").ArgUInt(rate));
    if (bits == 0)
        return Refuse(Result::FormatError, String("Invalid bits per sample: %1").ArgUInt(bits));
    const uint32_t bytesPerSample = (bits + 7) / 8;
    // Float is taken only in 4 bytes, integers in 1 to 4. So 12-bit integers pass as 2 bytes,
    // while 64-bit float gives 8 and is refused.
    if (!(bytesPerSample == 4 || (!isFloat && bytesPerSample >= 1 && bytesPerSample <= 3)))
        return Refuse(Result::FormatError, String("Unsupported bit depth"));

    // Stored only once every field has passed, so a refused format leaves these members as they
    // were.
    channels_ = static_cast<int>(channels);
    sampleRate_ = static_cast<float>(rate);
    bitsPerSample_ = static_cast<int>(bits);
    bytesPerSample_ = bytesPerSample;
    float_ = isFloat;
    if (!file_->Seek(formatStart + formatSize))
        return Refuse(Result::FormatError, at("Can't read after the end of format chunk at %1"));
    return {};
}

Result Decoder::ParseHeader()
{
    const uint64_t size = file_->GetSize();
    if (size < 12)
        return Refuse(Result::FormatError,
                      String("File size too small to contain a valid RIFF header: %1 bytes").ArgUInt64(size));
    uint8_t h[12];
    const uint64_t start = 0;
    if (!file_->Read(sizeof h, h, &start, nullptr))
        return Refuse(Result::ReadError, String("Can't read RIFF header"));
    if (Le32(h) != FourCC("RIFF") || Le32(h + 8) != FourCC("WAVE"))
        return Refuse(Result::FormatError, String("Invalid RIFF header"));
    Result format = ParseFormat();
    if (!format.IsOk())
        return format;

    // Not zero, because ParseFormat has refused zero channels and zero bits; the division below
    // relies on it.
    const uint64_t frameBytes = FrameBytes();
    while (FindChunk(FourCC("data"), true)) {
        // At most the size field is left, so there is no sound to take; the next search runs out
        // of file and ends the loop.
        if (BytesLeft() <= 4)
            continue;
        uint32_t declared;
        if (!ReadLe32(declared))
            return Refuse(Result::ReadError,
                          String("Can't read data chunk size at %1").ArgUInt64(file_->GetPosition()));
        // The pad byte after an odd-sized chunk is skipped but is not sound.
        const uint64_t left = BytesLeft();
        uint64_t sound = declared;
        if (sound > left) {
            truncated_ = true;
            sound = left;
        }
        // A partial frame at the end of a chunk is dropped: with 4-byte frames, 1002 bytes give
        // 250 frames and a segment of 1000 bytes. No frame therefore straddles two segments.
        const uint64_t frames = sound / frameBytes;
        if (frames > 0) {
            frameCount_ += frames;
            segments_.push_back({file_->GetPosition(), frames * frameBytes});
        }
        // Uses the declared size and not the shortened one, in 64 bits so that 0xFFFFFFFF plus its
        // pad byte does not wrap.
        const uint64_t skip = uint64_t {declared} + (declared & 1);
        // Goes on only if more than a code and a size would follow. A truncated chunk always stops
        // here, since left is below its declared size, so the seek stays inside the file.
        if (left <= skip + 8)
            break;
        if (!file_->Seek(file_->GetPosition() + skip))
            return Refuse(Result::ReadError, String());
    }
    // A file without any sound is not an error: it parses with no segments.
    if (!segments_.empty() && !file_->Seek(segments_.front().position))
        return Refuse(Result::ReadError, String());
    return {};
}

bool Decoder::CheckRequest(uint64_t startFrame, uint32_t /*frameCount*/, int* error)
{
    // Only the start is judged here. A request that begins inside the sound and runs past its end
    // is let through, and ReadRaw fails it with ShortRead.
    if (startFrame < frameCount_)
        return true;
    if (error)
        *error = StartBeyondEnd;
    return false;
}

bool Decoder::ReadRaw(uint64_t startFrame, uint32_t frameCount, bool continuing, uint8_t* raw, int* error)
{
    const auto fail = [error](int code) {
        if (error)
            *error = code;
        return false;
    };
    // Walks the segments to the one holding the start byte. With segments of 1000 and 600 bytes
    // and 4-byte frames, frame 300 is byte 1200, which is offset 200 in the second.
    if (!continuing) {
        const uint64_t offset = startFrame * FrameBytes();
        uint64_t segmentStart = 0;
        std::size_t i = 0;
        while (i < segments_.size() && offset >= segmentStart + segments_[i].length)
            segmentStart += segments_[i++].length;
        if (i == segments_.size())
            return fail(StartNotInData);
        segmentIndex_ = i;
        segmentOffset_ = offset - segmentStart;
    }
    const uint64_t wanted = uint64_t {frameCount} * FrameBytes();
    for (uint64_t done = 0; done < wanted;) {
        if (segmentIndex_ >= segments_.size())
            return fail(ShortRead);
        const Segment& segment = segments_[segmentIndex_];
        // Each pass takes what is left of the segment or of the request, whichever is less, so one
        // request may span several chunks.
        const uint64_t take = std::min(segment.length - segmentOffset_, wanted - done);
        const uint64_t position = segment.position + segmentOffset_;
        if (!file_->Read(static_cast<std::size_t>(take), raw + done, &position, error))
            return false;
        done += take;
        segmentOffset_ += take;
        // Moving on at once keeps the offset below the segment's length. After the last segment
        // the index equals the list's size, and a further continuing read reports ShortRead.
        if (segmentOffset_ == segment.length) {
            ++segmentIndex_;
            segmentOffset_ = 0;
        }
    }
    return true;
}

SampleConversion::Layout Decoder::PrepareRaw(uint8_t* /*raw*/, std::size_t /*samples*/)
{
    using SampleConversion::Layout;
    switch (bytesPerSample_) {
    case 1:
        // 8-bit WAV samples are unsigned with silence at 128. All wider ones are stored
        // little-endian as Convert expects, so raw is left alone.
        return Layout::Unsigned8;
    case 2:
        return Layout::Int16;
    case 3:
        return Layout::Int24;
    default:
        return float_ ? Layout::Float32 : Layout::Int32;
    }
}

} // namespace Velmar::Decode::WAV
