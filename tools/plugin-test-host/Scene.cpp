/*
 * Edits a saved state chunk as plain bytes: SplitChunk cuts it into element states, one state is
 * picked by SynthExtraBytes and rewritten, and JoinChunk puts the lengths back in front.
 * WritePoolState makes the bytes that ReplacePool splices in, so its layout has to match what
 * SkipPoolState and SkipRegion step over. Integers are little-endian throughout. A replacement
 * that fails leaves the parts as they were.
 */
#include "Scene.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace PluginHost {

namespace {

// The synthesizer's extra bytes open with its magic and three version words.
constexpr uint32_t kSynthHeader[] = {0xD00DCFDEu, 2010, 363, 1};
// SkipRegion demands this word and WritePoolState writes it.
constexpr uint32_t kRegionMagic = 0x00A7EA00u;

// Appends the low bytes of value, lowest first, and drops the rest: 258 in 4 bytes becomes 2, 1,
// 0, 0. At most 8 bytes, as a shift by 64 is undefined.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

template <typename T> void PutBits(std::vector<uint8_t>& out, T value)
{
    static_assert(sizeof(T) == 4 || sizeof(T) == 8);
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    Put(out, bits, int(sizeof(T)));
}

// No bounds check: the caller makes sure that four bytes are there. Each byte is widened before
// its shift, since a promoted signed int could overflow at 24.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// Walks a byte range with every read checked against what is left.
class Cursor {
public:
    // Holds a reference, so the bytes must outlive the cursor. at must not pass end; the methods
    // keep it so, and end_ - at_ therefore cannot wrap.
    Cursor(const std::vector<uint8_t>& bytes, size_t at, size_t end) : bytes_(bytes), at_(at), end_(end) {}

    bool Skip(uint64_t count)
    {
        // Compared with what is left, not added to at_, where a huge count could wrap. A refused
        // step leaves the position alone.
        if (count > end_ - at_)
            return false;
        at_ += size_t(count);
        return true;
    }
    bool ReadWord(uint32_t& value)
    {
        if (end_ - at_ < 4)
            return false;
        value = Word(bytes_, at_);
        at_ += 4;
        return true;
    }
    bool ReadByte(uint8_t& value)
    {
        if (at_ == end_)
            return false;
        value = bytes_[at_++];
        return true;
    }
    size_t Position() const { return at_; }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_;
    size_t end_;
};

// Steps over one region and keeps nothing of it. The rectangle that WritePoolState makes takes 4 +
// 5 + 4 + (4 + 80) + 4 + 8 = 109 bytes.
bool SkipRegion(Cursor& in)
{
    uint32_t magic = 0, loops = 0, polygons = 0;
    if (!in.ReadWord(magic) || magic != kRegionMagic || !in.Skip(1 + 4) || !in.ReadWord(loops))
        return false;
    // A false count cannot keep this running for long: each turn uses up at least 4 bytes or
    // fails.
    for (uint32_t i = 0; i < loops; ++i) {
        uint32_t points = 0;
        // The product is taken in 64 bits, as 0xFFFFFFFF points of 16 bytes would wrap in 32 and
        // look small.
        if (!in.ReadWord(points) || !in.Skip(uint64_t(points) * 16))
            return false;
    }
    if (!in.ReadWord(polygons))
        return false;
    for (uint32_t i = 0; i < polygons; ++i) {
        uint32_t inner = 0;
        if (!in.Skip(4) || !in.ReadWord(inner) || !in.Skip(uint64_t(inner) * 4))
            return false;
    }
    return true;
}

// One pool's state: path, selection flag and region, loop frames.
bool SkipPoolState(Cursor& in)
{
    uint32_t pathLength = 0;
    uint8_t selected = 0;
    // The region is read just when the flag is set. An empty path without a selection gives the
    // shortest state, 4 + 1 + 16 = 21 bytes.
    return in.ReadWord(pathLength) && in.Skip(pathLength) && in.ReadByte(selected) &&
           (selected == 0 || SkipRegion(in)) && in.Skip(16);
}

// Where the synthesizer's extra bytes start in an element state (after their length), if they
// do: a length that reaches the end, then the header. Both may come again inside the bytes (a
// path or a region can hold any), so every such place is parsed and the first whose pools
// all parse is the one, else the first whose pool 0 parses, else the first (whose pool 0 the
// caller then reports). Replacing a pool keeps the place chosen as good as it was.
std::optional<size_t> SynthExtraBytes(const std::vector<uint8_t>& state)
{
    constexpr uint32_t kPools = 4;
    if (state.size() < 4 + sizeof(kSynthHeader))
        return std::nullopt;
    std::optional<size_t> best;
    int bestRank = -1;
    for (size_t at = 0; at + 4 + sizeof(kSynthHeader) <= state.size(); ++at) {
        // The length counts what follows it: in a state of 100 bytes, a match at 40 needs the
        // value 56.
        if (Word(state, at) != state.size() - at - 4)
            continue;
        bool header = true;
        for (size_t i = 0; i < std::size(kSynthHeader) && header; ++i)
            header = Word(state, at + 4 + 4 * i) == kSynthHeader[i];
        if (!header)
            continue;
        Cursor in(state, at + 4 + sizeof(kSynthHeader), state.size());
        uint32_t pools = 0;
        // Counts the pools that parse in a row from pool 0. Bytes left behind the fourth do not
        // lower the rank.
        while (pools < kPools && SkipPoolState(in))
            ++pools;
        const int rank = pools == kPools ? 2 : pools > 0 ? 1 : 0;
        // Strictly greater, so the earliest of equally good places stays.
        if (rank > bestRank) {
            // The place of the header, not of the length; callers reach back 4 bytes to rewrite
            // the length.
            best = at + 4;
            bestRank = rank;
        }
        if (rank == 2)
            break;
    }
    return best;
}

// strtod leaves end at begin when there is no number, and accepts "inf" and "nan", which isfinite
// turns away. value is written even on false.
bool ParseDouble(const char* begin, char** end, double& value)
{
    value = std::strtod(begin, end);
    return *end != begin && std::isfinite(value);
}

} // namespace

bool ParseSelection(const std::string& text, Selection& selection)
{
    double values[4] = {};
    const char* at = text.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        // A comma must follow each of the first three numbers directly, and the text must end
        // after the fourth.
        if (!ParseDouble(at, &end, values[i]) || *end != (i < 3 ? ',' : '\0'))
            return false;
        at = end + 1;
    }
    // Stored before the ranges are checked, so a false for a bad range still changes selection,
    // while one for bad syntax does not.
    selection = {values[0], values[1], values[2], values[3]};
    return values[0] >= 0.0 && values[0] < values[1] && values[2] >= 0.0 && values[2] < values[3];
}

bool SplitChunk(const std::vector<uint8_t>& chunk, std::vector<std::vector<uint8_t>>& parts)
{
    parts.clear();
    // An empty chunk is valid and gives no parts. On false, parts keeps the states read up to
    // there.
    for (size_t at = 0; at < chunk.size();) {
        if (chunk.size() - at < 4)
            return false;
        const uint64_t length = Word(chunk, at);
        at += 4;
        if (length > chunk.size() - at)
            return false;
        parts.emplace_back(chunk.begin() + std::ptrdiff_t(at), chunk.begin() + std::ptrdiff_t(at + length));
        at += size_t(length);
    }
    return true;
}

// Takes each length afresh from its part, so a part may grow or shrink in between. Parts of 2 and
// 0 bytes give 4 + 2 + 4 + 0 = 10 bytes.
std::vector<uint8_t> JoinChunk(const std::vector<std::vector<uint8_t>>& parts)
{
    std::vector<uint8_t> chunk;
    for (const auto& part : parts) {
        Put(chunk, part.size(), 4);
        chunk.insert(chunk.end(), part.begin(), part.end());
    }
    return chunk;
}

std::vector<uint8_t> WritePoolState(const Scene& scene)
{
    std::vector<uint8_t> out;
    out.reserve(4 + scene.samplePath.size());
    Put(out, scene.samplePath.size(), 4);
    out.insert(out.end(), scene.samplePath.begin(), scene.samplePath.end());
    // Without a sample path the selection is dropped: flag 0, no region and both loop frames 0.
    const bool selected = scene.selection.has_value() && !scene.samplePath.empty();
    out.push_back(selected ? 1 : 0);
    uint64_t loopStart = 0, loopEnd = 0;
    if (selected) {
        const Selection& s = *scene.selection;
        // At 44100 Hz, 0.5 to 1.0 seconds becomes frames 22050 to 44100, and the loop below 22050
        // to 44099.
        const double first = std::round(s.firstSecond * scene.sampleRate);
        const double last = std::round(s.lastSecond * scene.sampleRate);
        // One rectangle, its loop counter-clockwise from the top-left corner and closed.
        const double loop[5][2] = {
            {first, s.highHz}, {first, s.lowHz}, {last, s.lowHz}, {last, s.highHz}, {first, s.highHz}};
        Put(out, kRegionMagic, 4);
        out.push_back(0);
        PutBits(out, 0.0f);
        Put(out, 1, 4);
        Put(out, 5, 4);
        // Each point is a frame and a frequency as two doubles, the 16 bytes that SkipRegion
        // counts.
        for (const auto& point : loop)
            PutBits(out, point[0]), PutBits(out, point[1]);
        Put(out, 1, 4);
        Put(out, 0, 4); // outer loop 0
        Put(out, 0, 4); // no holes
        loopStart = uint64_t(first);
        // The loop's end is inclusive, hence the 1 taken off. A selection whose edges round to the
        // same frame gets that frame as start and end, not an end before its start.
        loopEnd = last > first ? uint64_t(last) - 1 : uint64_t(first);
    }
    Put(out, loopStart, 8);
    Put(out, loopEnd, 8);
    return out;
}

bool ReplacePool(std::vector<std::vector<uint8_t>>& parts, uint32_t pool, const std::vector<uint8_t>& poolState,
                 std::string& error)
{
    if (pool >= Scene::kPoolCount) {
        error = "the synthesizer has no pool " + std::to_string(pool);
        return false;
    }
    for (auto& state : parts) {
        const std::optional<size_t> extra = SynthExtraBytes(state);
        if (!extra)
            continue;
        Cursor in(state, *extra + sizeof(kSynthHeader), state.size());
        size_t poolStart = in.Position();
        // Afterwards poolStart is the wanted pool's first byte and the cursor stands just behind
        // its last, which bounds the piece to replace.
        for (uint32_t n = 0; n <= pool; ++n) {
            poolStart = in.Position();
            uint32_t pathLength = 0;
            uint8_t selected = 0;
            if (!in.ReadWord(pathLength) || !in.Skip(pathLength) || !in.ReadByte(selected) ||
                (selected != 0 && !SkipRegion(in)) || !in.Skip(16)) {
                error = "the synthesizer's pool " + std::to_string(n) + " state does not parse";
                return false;
            }
        }
        std::vector<uint8_t> changed(state.begin(), state.begin() + std::ptrdiff_t(poolStart));
        changed.insert(changed.end(), poolState.begin(), poolState.end());
        changed.insert(changed.end(), state.begin() + std::ptrdiff_t(in.Position()), state.end());
        // The new pool may differ in size, so the length in front is written again. It counts the
        // header and all pools but not itself; *extra still holds, as the change lies behind it.
        const uint64_t extraLength = changed.size() - *extra;
        for (int i = 0; i < 4; ++i)
            changed[*extra - 4 + size_t(i)] = static_cast<uint8_t>(extraLength >> (8 * i));
        state = std::move(changed);
        return true;
    }
    error = "no element state carries the synthesizer's extra bytes";
    return false;
}

bool ReplaceSynthBytes(std::vector<std::vector<uint8_t>>& parts, const std::vector<uint8_t>& synthBytes,
                       std::string& error)
{
    for (auto& state : parts) {
        const std::optional<size_t> extra = SynthExtraBytes(state);
        if (!extra)
            continue;
        // Keeps all up to and including the length, whose value is patched below. The header goes
        // with the old bytes, so synthBytes has to bring its own.
        state.resize(*extra);
        state.insert(state.end(), synthBytes.begin(), synthBytes.end());
        for (int i = 0; i < 4; ++i)
            state[*extra - 4 + size_t(i)] = static_cast<uint8_t>(uint64_t(synthBytes.size()) >> (8 * i));
        return true;
    }
    error = "no element state carries the synthesizer's extra bytes";
    return false;
}

} // namespace PluginHost
