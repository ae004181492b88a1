/*
 * Parses FORM files and hands their stored samples on as little-endian bytes with a layout.
 * ParseHeader walks the chunks in file order, with ParseCommon taking the format and ParseSound
 * the place of the sound; as either may come first, the two are checked together only after the
 * walk. Reading depends on what that parse left behind: CheckRequest bounds a request by the sound
 * data, ReadRaw turns frames into a file position, and PrepareRaw puts the bytes in order.
 */
#include "zoriduz/audio/decode/aiff/Decoder.h"

#include "zoriduz/audio/decode/ByteOrder.h"

#include "dsp/blocks/DSPFunctions.h"

#include <algorithm>
#include <cmath>

namespace Velmar::Decode::AIFF {

namespace {

// Channels 2, frame count 4, sample size 2 and the extended sampling rate 10 bytes.
constexpr uint32_t kCommonBytes = 18;
// With the compression type, which an AIFC file must have.
constexpr uint32_t kCommonBytesAifc = 22;
constexpr int kMaxChannels = 6;
constexpr double kMinRate = 1000.0;
constexpr double kMaxRate = 1000000.0;

// Packs the four letters big-endian, to compare with a Be32 value; the FourCC codes in ParseHeader
// are compared with Le32 values, so the two must not be mixed.
uint32_t Tag(const char (&code)[5])
{
    return Be32(reinterpret_cast<const uint8_t*>(code));
}

} // namespace

Decoder::Decoder(const String& path, Result* result, std::vector<uint32_t> extraChunkCodes)
    : FileDecoder(path, std::move(extraChunkCodes))
{
    // Called from this body, when the members are initialised and virtual calls reach this class's
    // overrides; neither holds while the base constructor runs.
    const Result parsed = ParseOpened();
    if (result)
        *result = parsed;
}

void Decoder::GetSampleFormat(int* bits, bool* isFloat) const
{
    // The stored width, not the declared one: a 12-bit file takes 2 bytes a sample and reports 16.
    if (bits)
        *bits = static_cast<int>(bytesPerSample_ * 8);
    if (isFloat)
        *isFloat = float_;
}

void Decoder::ResetHeader()
{
    // ParseCommon only ever clears this flag, so without the reset a header parsed after a "sowt"
    // one would inherit its byte order.
    bigEndian_ = true;
    dataStart_ = 0;
    dataLength_ = 0;
}

// The 64-bit mantissa has an explicit top bit, so e scales its high word and the low word weighs
// 2^32 less. For 44100 the exponent word is 0x400E, e is 16398 - 16383 - 31 = -16, and the high
// word 0xAC440000 times 2^-16 gives 44100. A huge exponent overflows to infinity, which the rate
// check in ParseCommon refuses.
double Decoder::ExtendedToDouble(const uint8_t bytes[10])
{
    const uint16_t word = Be16(bytes);
    const int e = static_cast<int>(word & 0x7FFF) - 16383 - 31;
    const double hi = Be32(bytes + 2);
    const double lo = Be32(bytes + 6);
    const double value = std::ldexp(hi, e) + std::ldexp(lo, e - 32);
    return (word & 0x8000) ? -value : value;
}

bool Decoder::ReadBytes(void* destination, std::size_t count)
{
    // Checking the remainder first makes a short file fail without a read being tried.
    return BytesLeft() >= count && file_->Read(count, destination, nullptr, nullptr);
}

bool Decoder::ReadChunkHeader(ChunkHeader& header)
{
    uint8_t b[4];
    if (!ReadBytes(b, 4))
        return false;
    header.code = Le32(b);
    if (!ReadBytes(b, 4))
        return false;
    header.size = Be32(b);
    header.padded = header.size;
    // With a size of 5 and just 5 bytes left, padded stays 5, so the seek to the next chunk lands
    // on the end of the file and not past it. The 64-bit type keeps 0xFFFFFFFF + 1 from wrapping.
    if ((header.size & 1) && BytesLeft() > header.size)
        ++header.padded;
    return true;
}

Result Decoder::ParseCommon(uint64_t size, bool aifc, uint32_t& declaredFrames)
{
    const auto at = [this](const char* text) { return String(text).ArgUInt64(file_->GetPosition()); };
    const uint32_t needed = aifc ? kCommonBytesAifc : kCommonBytes;
    if (size < needed)
        return {Result::FormatError,
                String("Common chunk is %1 bytes, expected at least %2 bytes").ArgUInt64(size).ArgUInt(needed)};
    uint8_t b[10];
    if (!ReadBytes(b, 2))
        return {Result::FormatError, at("Can't grab channel count at %1")};
    // Read as signed, so 0xFFFF becomes -1 and fails the range check below.
    const auto channels = static_cast<int16_t>(Be16(b));
    if (!ReadBytes(b, 4))
        return {Result::FormatError, at("Can't grab sample frame count at %1")};
    declaredFrames = Be32(b);
    if (!ReadBytes(b, 2))
        return {Result::FormatError, at("Can't grab sample size at %1")};
    int bits = static_cast<int16_t>(Be16(b));
    if (!ReadBytes(b, 2))
        return {Result::FormatError, at("Can't grab sampling rate exponent at %1")};
    // The mantissa fills b[2] to b[9] behind the exponent, two bytes at a time so that an error
    // can name the word that failed.
    for (int word = 0; word < 4; ++word) {
        if (!ReadBytes(b + 2 + 2 * word, 2))
            return {Result::FormatError,
                    String("Can't grab sampling rate mantissa %1 at %2").ArgInt(word).ArgUInt64(file_->GetPosition())};
    }
    const double rate = ExtendedToDouble(b);

    if (aifc) {
        uint8_t type[4];
        if (!ReadBytes(type, 4))
            return {Result::FormatError, at("Can't grab compression type at %1")};
        const uint32_t compression = Be32(type);
        // "NONE" needs no action: the samples stay big-endian integers.
        if (compression == Tag("NONE")) {
        } else if (compression == Tag("sowt")) {
            bigEndian_ = false;
        } else if (compression == Tag("fl32") || compression == Tag("FL32")) {
            // The sample size field is overridden here, whatever the file declared.
            float_ = true;
            bits = 32;
        } else {
            return {Result::FormatError, String("Bad compression type: %1").ArgUInt(compression)};
        }
    }
    if (channels < 1 || channels > kMaxChannels || DSP::ChannelFormatForCount(channels) > 5)
        return {Result::FormatError, String("Bad number of channels: %1").ArgInt(channels)};
    channels_ = channels;
    // Rounded up to whole bytes: 20 bits give 27 / 8 = 3. A size of zero or less gives 0, which
    // ParseHeader refuses after the walk.
    bytesPerSample_ = bits > 0 ? static_cast<uint32_t>((bits + 7) / 8) : 0;
    // Written so that NaN fails as well.
    const auto stored = static_cast<float>(rate);
    if (!(stored >= kMinRate && stored <= kMaxRate))
        return {Result::FormatError, String("Bad sampling rate: %1").ArgDouble(rate)};
    sampleRate_ = stored;
    return {};
}

Result Decoder::ParseSound(uint64_t size)
{
    const auto at = [this](const char* text) { return String(text).ArgUInt64(file_->GetPosition()); };
    uint8_t b[4];
    if (!ReadBytes(b, 4))
        return {Result::FormatError, at("Can't grab offset at %1")};
    const uint32_t offset = Be32(b);
    // The block size is not used, but it must be read so that the position below lies just after
    // both fields.
    if (!ReadBytes(b, 4))
        return {Result::FormatError, at("Can't grab block size at %1")};
    // Added in 64 bits, since an offset of 0xFFFFFFFF plus 8 would wrap to 7 and pass. The test
    // also keeps the length below from going negative: size 1008 with offset 0 leaves 1000 bytes
    // of sound.
    if (size < uint64_t {offset} + 8)
        return {Result::FormatError,
                String("Invalid offset %1, data chunk only contains %2 bytes").ArgUInt(offset).ArgUInt64(size)};
    dataStart_ = file_->GetPosition() + offset;
    dataLength_ = size - offset - 8;
    return {};
}

Result Decoder::ParseHeader()
{
    uint8_t h[12];
    const uint64_t start = 0;
    if (!file_->Read(sizeof h, h, &start, nullptr))
        return {Result::ReadError, String("Can't read AIFF header at %1").ArgUInt64(file_->GetPosition())};
    const bool aifc = Le32(h + 8) == FourCC("AIFC");
    if (Le32(h) != FourCC("FORM") || (Le32(h + 8) != FourCC("AIFF") && !aifc))
        return {Result::FormatError, String("Invalid AIFF header")};

    bool haveCommon = false;
    bool haveSound = false;
    uint32_t declaredFrames = 0;
    ChunkHeader chunk;
    while (ReadChunkHeader(chunk)) {
        const uint64_t dataStart = file_->GetPosition();
        const bool sound = chunk.code == FourCC("SSND") || IsExtraCode(chunk.code);
        uint64_t size = chunk.size;
        uint64_t next = dataStart + chunk.padded;
        // Only sound may run past the end of the file: it is cut to what is there, and next then
        // ends the walk. Another chunk cut short stops the walk at once, and the checks below
        // decide whether enough was found.
        if (BytesLeft() < size) {
            if (!sound)
                break;
            size = BytesLeft();
            next = dataStart + size;
            truncated_ = true;
        }
        if (chunk.code == FourCC("COMM")) {
            if (haveCommon)
                return {Result::FormatError, String("Found duplicate 'common' chunk")};
            haveCommon = true;
            Result common = ParseCommon(size, aifc, declaredFrames);
            if (!common.IsOk())
                return common;
        } else if (sound) {
            if (haveSound)
                return {Result::FormatError, String("Found duplicate sound data chunk")};
            haveSound = true;
            Result data = ParseSound(size);
            if (!data.IsOk())
                return data;
        }
        // An absolute seek, so it does not matter how much of the chunk was read, or whether it
        // was known at all.
        file_->Seek(next);
    }
    if (!haveCommon)
        return {Result::FormatError, String("Didn't find 'common' chunk")};
    if (!haveSound)
        return {Result::FormatError, String("Didn't find sound data chunk")};
    // A width of zero has to be refused before WholeFrames divides by the frame size.
    if (bytesPerSample_ < 1 || bytesPerSample_ > 4 || (float_ && bytesPerSample_ != 4))
        return {Result::FormatError,
                String("Unsupported bit depth: %1%2").ArgUInt(bytesPerSample_ * 8).Arg(String(float_ ? " float" : ""))};
    // Never more frames than the file holds, truncated or not.
    frameCount_ = std::min<uint64_t>(declaredFrames, WholeFrames());
    return {};
}

bool Decoder::CheckRequest(uint64_t startFrame, uint32_t frameCount, int* error)
{
    const uint64_t whole = WholeFrames();
    // Subtracting after the first test can neither underflow nor overflow. With 100 whole frames,
    // start 90 takes 10 frames but not 11, and start 100 takes only 0.
    if (startFrame <= whole && frameCount <= whole - startFrame)
        return true;
    if (error)
        *error = BeyondData;
    return false;
}

bool Decoder::ReadRaw(uint64_t startFrame, uint32_t frameCount, bool /*continuing*/, uint8_t* raw, int* error)
{
    // The sound is one unbroken stretch, so each position is computed afresh and a continuing read
    // needs no state.
    const uint64_t position = dataStart_ + startFrame * FrameBytes();
    return file_->Read(std::size_t {frameCount} * FrameBytes(), raw, &position, error);
}

SampleConversion::Layout Decoder::PrepareRaw(uint8_t* raw, std::size_t samples)
{
    using SampleConversion::Layout;
    // Single bytes have no order to swap, and here they are signed, unlike 8-bit WAV.
    if (bytesPerSample_ == 1)
        return Layout::Signed8;
    // Convert expects little-endian values. The swap changes raw in place, so running it twice on
    // the same bytes would undo it.
    if (bigEndian_)
        SampleConversion::SwapBytes(raw, samples, static_cast<int>(bytesPerSample_));
    switch (bytesPerSample_) {
    case 2:
        return Layout::Int16;
    case 3:
        return Layout::Int24;
    default:
        return float_ ? Layout::Float32 : Layout::Int32;
    }
}

} // namespace Velmar::Decode::AIFF
