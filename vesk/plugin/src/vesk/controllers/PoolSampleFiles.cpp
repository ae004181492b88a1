/*
 * Finds sample files in a folder, steps through them, opens one with checks, and fits loop points
 * to a new length. ListSampleFilesInFolder yields sorted full paths, which StepSampleFile walks in
 * a circle. OpenSampleFile returns either a usable clip or the caption and text of a message. The
 * functions share no state, so each can be called alone.
 */
#include "vesk/controllers/PoolSampleFiles.h"

#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/decode/DetectFileType.h"
#include "zoriduz/audio/decode/FileType.h"
#include "zoriduz/audio/decode/Result.h"

#include "kvbase/util/OperationStatus.h"
#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/SpecialFolders.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace UI {

namespace {

// Changes only A to Z; all other bytes, such as those of accented letters, stay as they are,
// whatever the locale.
std::string AsciiLower(const String& text)
{
    std::string lowered = text.CStr();
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lowered;
}

bool IsSampleFileExtension(const String& dotted)
{
    for (const char* accepted : {".wav", ".aif", ".aiff", ".vess"})
        if (dotted == String(accepted))
            return true;
    return false;
}

// Adds a half and cuts: 2.4 gives 2 and 2.5 gives 3. Zero and below give 0, as a negative value
// has no defined conversion to an unsigned type.
uint64_t RoundHalfAway(double value)
{
    return value <= 0.0 ? 0 : uint64_t(value + 0.5);
}

} // namespace

void ListSampleFilesInFolder(const String& folder, std::vector<String>& out)
{
    std::vector<String> names;
    try {
        Util::Dir::ListFiles(folder, names);
    } catch (const std::exception&) {
        // A folder that can't be listed adds nothing, and the caller gets no error.
        return;
    }
    // The lowered name and the name's place in the listing.
    std::vector<std::pair<std::string, size_t>> keyed;
    keyed.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        keyed.emplace_back(AsciiLower(names[i]), i);
    // Bytewise unsigned, as the lowered texts compare; names that lower alike keep the listing's
    // order, as a stable sort would (libstdc++'s stable_sort warns under clang).
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first == b.first)
            return a.second < b.second;
        // Plain char may be signed, which would sort bytes from 0x80 up before the ASCII letters.
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                            [](char x, char y) { return uint8_t(x) < uint8_t(y); });
    });
    // Paths are appended; whatever the caller already had in the list stays in front.
    for (const auto& [key, place] : keyed) {
        const String& name = names[place];
        const String path = Util::Path::Combine(Util::Path::AsFolder(folder), name);
        if (path.IsEmpty())
            continue;
        if (IsSampleFileExtension(String(".") + Util::Path::GetExtension(path)))
            out.push_back(path);
    }
}

String StepSampleFile(const std::vector<String>& files, const String& current, bool forwards)
{
    if (files.empty())
        return String();
    const auto found = std::find(files.begin(), files.end(), current);
    // With files a, b, c, forwards from c gives a and backwards from a gives c. A current path
    // that isn't listed gives a forwards and c backwards.
    if (forwards)
        return found == files.end() || found + 1 == files.end() ? files.front() : *(found + 1);
    return found == files.end() || found == files.begin() ? files.back() : *(found - 1);
}

// The checks run in order and the first to fail fills in the message and returns, so the clip is
// set only when all have passed.
SampleFileCheck OpenSampleFile(const String& path)
{
    SampleFileCheck check;
    bool media = false;
    int type = 0;
    if (!Velmar::Decode::DetectFileType(path, &media, &type, true, false)) {
        check.caption = String("Invalid Audio File");
        check.text = String("The selected file is not supported.");
        return check;
    }
    Util::OperationStatus status(String("Creating Velmar clip"));
    Velmar::Clip::Options options;
    options.status = &status;
    options.path = path;
    options.fileType = type;
    options.extraChunkCodes = {Velmar::Decode::FourCC("vess")};
    options.tempFolder = Util::SpecialFolders::GetTemp();
    auto clip = std::make_shared<Velmar::Clip>(options);
    // The constructor reports a failed read through status, so this must be looked at before the
    // clip is asked for anything.
    if (status.failed) {
        check.caption = String("File Read Error");
        check.text = String("Vesk could not read the selected file.");
        return check;
    }
    const float rate = clip->GetSampleRate();
    // Both bounds are accepted. Negating the whole test also turns away a rate that is not a
    // number, which would pass separate "too low" and "too high" comparisons.
    if (!(rate >= 6000.0f && rate <= 192000.0f)) {
        check.caption = String("Invalid sampling rate");
        check.text = String("This audio file has a sampling rate of %1 Hz. Vesk only supports sampling rates between "
                            "6 kHz and 192 kHz.")
                         .ArgFloat(rate, 0, 'f');
        return check;
    }
    const uint64_t frames = clip->GetFrameCount();
    if (frames == 0) {
        check.caption = String("Empty File");
        check.text = String("Vesk does not support empty files.");
        return check;
    }
    if (frames < 100) {
        check.caption = String("File Too Short");
        // Zero was handled above, so a count of 1 reads "1 sample" and 2 reads "2 samples".
        check.text = String("This audio file contains %1 sample%2. Vesk only supports audio files that are at least "
                            "100 samples long.")
                         .ArgUInt64(frames)
                         .ArgCString(frames >= 2 ? "s" : "");
        return check;
    }
    check.clip = std::move(clip);
    return check;
}

LoopFrames CarryLoopFrames(LoopFrames loop, uint64_t oldLength, uint64_t newLength)
{
    // Guards the subtractions below, which would wrap around for a length of 0.
    if (newLength == 0)
        return loop;
    // Equal ends count as no loop and become the whole sample: a new length of 1000 gives 0 to
    // 999.
    if (loop.start == loop.end)
        return {0, newLength - 1};
    // Going from 1000 to 500 frames turns 100-200 into 50-100. With an old length of 0, or a start
    // past the end, nothing is scaled and only the limits below apply: 10-900 in 500 frames
    // becomes 10-499.
    if (oldLength != 0 && loop.start <= loop.end) {
        const double ratio = double(newLength) / double(oldLength);
        loop = {RoundHalfAway(double(loop.start) * ratio), RoundHalfAway(double(loop.end) * ratio)};
    }
    // A loop past the last frame would be read outside the sample.
    loop.start = std::min(loop.start, newLength - 1);
    loop.end = std::min(loop.end, newLength - 1);
    return loop;
}

double ClipLengthRatio(uint64_t oldLength, uint64_t newLength)
{
    // An empty old clip gives 1.0, meaning no scaling, instead of a division by zero; 1000 to 500
    // frames gives 0.5.
    return oldLength == 0 ? 1.0 : double(newLength) / double(oldLength);
}

} // namespace UI
