// Restoring one pool from its stored form: the sample file looked up in the library
// folders, the clip, the loop frames, the selection and the rebuilt sample.

#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/pools/Sample.h"

#include "dsp/selection/Region.h"

#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/decode/DetectFileType.h"
#include "zoriduz/audio/decode/Result.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/OperationStatus.h"
#include "kvbase/util/io/DataStream.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/SpecialFolders.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace DSP::Vesk {

namespace {

constexpr uint32_t kPlaybackModeIndex = 308, kLoopEnabledIndex = 312, kPitchModeIndex = 316;
constexpr uint32_t kXFadeLengthIndex = 168, kStartOffsetIndex = 172;
constexpr uint32_t kReadButDoNotApply = 1000, kMirrorsOnly = 1001;
// What a clip records when it cannot open its temporary file.
constexpr const char* kTempFileFailure = "Opening temp file";

// Until none is left: one pass turns "///" into "//", and a second read of the
// path would change it again.
String CleanDoubleSlashes(const String& path)
{
    String cleaned = path;
    while (cleaned.IndexOfString("//"))
        cleaned = cleaned.Replace(String("//"), String("/"));
    return cleaned;
}

String PathText(const std::shared_ptr<const String>& path)
{
    return path ? *path : String();
}

// A frame count from a float parameter; NaN and negatives give 0.
uint64_t FrameCount(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 18446744073709551616.0f)
        return UINT64_MAX;
    return uint64_t(value);
}

uint64_t ReadLoopFrame(Util::DataStream& stream, const char* failure)
{
    if (stream.GetRemaining() < 8)
        KV_THROW(::Exception::Base(String(failure)));
    uint64_t frame = 0;
    stream >> frame;
    return frame;
}

} // namespace

bool VeskElement::IsRegularPoolFile(const String& path)
{
    // Opening a FIFO or a device would block the UI thread while the clip reads it.
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(Util::Path::ToNative(path).CStr()), error);
}

void VeskElement::SetLoadMode(uint32_t mode, bool loading)
{
    loadMode_ = mode;
    loading_ = loading;
}

bool VeskElement::ReadPoolState(Util::DataStream& stream, uint32_t n, bool sampleOnly)
{
    try {
        return ReadPoolStateSteps(stream, n, sampleOnly);
    } catch (const ::Exception::Base&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::shared_ptr<Velmar::Clip> VeskElement::FindPoolClip(const String& path, const String& currentPath,
                                                        const std::shared_ptr<Velmar::Clip>& currentClip,
                                                        String& foundPath)
{
    std::vector<String> folders;
    for (const checked_value<String>* folder : {&libraryFolder_, &librarySubPath_})
        if (*folder)
            folders.push_back(**folder);
    const checked_value<unsigned> slash = path.LastIndexOf('/');
    folders.push_back(slash ? path.Left(*slash + 1) : String());
    if (presetSamplesFolder_ && !presetSamplesFolder_->IsEmpty())
        folders.push_back(Util::Path::AsFolder(*presetSamplesFolder_));
    const String name = slash ? path.Mid(*slash + 1) : path;

    for (const String& folder : folders) {
        // Joined as text: a "%" in a folder name must not act as a placeholder.
        const String candidate = CleanDoubleSlashes(folder + name);
        if (!poolFileProbe_ || !poolFileProbe_(candidate))
            continue;
        Util::OperationStatus status(String("Creating Velmar clip"));
        bool media = false;
        int type = 0;
        if (!Velmar::Decode::DetectFileType(candidate, &media, &type, true, false)) {
            [[maybe_unused]] const String message = String("Unable to get file format  %1").Arg(path);
            continue;
        }
        // Reused only when there is a clip to reuse: a pool still waiting for its
        // file must get the file once it is there.
        if (candidate == currentPath && currentClip && !IsLoadingMode(kMirrorsOnly)) {
            foundPath = candidate;
            return currentClip;
        }
        Velmar::Clip::Options options;
        options.status = &status;
        options.path = candidate;
        options.fileType = type;
        options.extraChunkCodes = {Velmar::Decode::FourCC("vess")};
        options.tempFolder = Util::SpecialFolders::GetTemp();
        auto clip = std::make_shared<Velmar::Clip>(options);
        // Without its temporary folder no pool can take a sample: the load fails rather than
        // leave the pool silent.
        if (status.failed && status.message == String(kTempFileFailure))
            throw std::system_error(status.code, std::generic_category(), kTempFileFailure);
        if (status.failed)
            continue;
        foundPath = candidate;
        return clip;
    }
    return nullptr;
}

std::shared_ptr<Sample> VeskElement::MakePoolSample(uint32_t n, const std::shared_ptr<Velmar::Clip>& clip,
                                                    const std::shared_ptr<const Region>& selection)
{
    auto sample = std::make_shared<Sample>();
    sample->SetPlaybackMode(GetEnumParamValue(1, kPlaybackModeIndex + n));
    sample->SetLoopEnabled(GetBoolParamValue(1, kLoopEnabledIndex + n));
    sample->SetPitchMode(GetEnumParamValue(1, kPitchModeIndex + n));
    sample->SetStartOffset(FrameCount(GetFloatParamValue(1, kStartOffsetIndex + n)));
    const float xfadeLength = std::trunc(GetFloatParamValue(1, kXFadeLengthIndex + n));
    if (xfadeLength != 0.0f)
        sample->SetXFadeTable(std::make_shared<XFadeTable>(uint32_t(FrameCount(xfadeLength))));
    else
        sample->SetXFadeTable(nullptr);
    sample->SetLoopFrames(GetPoolLoopStartFrame(n), GetPoolLoopEndFrame(n));
    sample->Build(1, clip, selection, GetSampleRate(), TimeStretchRate(), std::exp2(double(vennicRTOctaves_)), nullptr);
    return sample;
}

std::shared_ptr<Sample> VeskElement::PreparePoolSample(uint32_t n)
{
    auto sample = std::make_shared<Sample>();
    sample->SetPlaybackMode(GetEnumParamValue(1, kPlaybackModeIndex + n));
    sample->SetLoopEnabled(GetBoolParamValue(1, kLoopEnabledIndex + n));
    sample->SetPitchMode(GetEnumParamValue(1, kPitchModeIndex + n));
    sample->SetStartOffset(FrameCount(GetFloatParamValue(1, kStartOffsetIndex + n)));
    sample->SetXFadeTable(GetPoolXFadeTable(n));
    sample->SetLoopFrames(GetPoolLoopStartFrame(n), GetPoolLoopEndFrame(n));
    return sample;
}

bool VeskElement::ReadPoolStateSteps(Util::DataStream& stream, uint32_t n, bool sampleOnly)
{
    const bool mirrorsOnly = IsLoadingMode(kMirrorsOnly);
    const bool applyNothing = IsLoadingMode(kReadButDoNotApply);
    SetPoolAwaitingClip(n, false);

    String path;
    stream.ReadString(path);
    if (!path.IsEmpty())
        path = CleanDoubleSlashes(ExpandLibraryPath(path));
    const String currentPath = CleanDoubleSlashes(PathText(GetPoolFilePath(n)));
    const std::shared_ptr<Velmar::Clip> currentClip = GetPoolClip(n);

    std::shared_ptr<Velmar::Clip> clip;
    if (!path.IsEmpty()) {
        String found;
        clip = FindPoolClip(path, currentPath, currentClip, found);
        if (clip)
            path = found;
        else
            SetPoolAwaitingClip(n, true);
    }

    auto sharedPath = path.IsEmpty() ? nullptr : std::make_shared<const String>(path);
    if (mirrorsOnly) {
        if (n < SynthData::kPoolCount)
            poolFilePaths_[n] = sharedPath;
    } else if (!applyNothing && (path != currentPath || clip != currentClip)) {
        SetPoolClip(n, clip);
        SetPoolFilePath(n, sharedPath);
    }

    bool hasSelection = false;
    if (!sampleOnly)
        stream >> hasSelection;

    std::shared_ptr<const Region> selection;
    if (hasSelection) {
        std::shared_ptr<const Region> read = Region::Read(stream);
        // A region cut short leaves the stream where the loop frames cannot be found.
        if (!read)
            KV_THROW(::Exception::Base(String("Could not deserialize selection")));
        if (!read->IsEmpty() && read->IsValid())
            selection = std::move(read);
    }

    if (sampleOnly) {
        // A state read only to be checked leaves the pool's loop where it was.
        if (clip && clip->GetFrameCount() != 0 && !applyNothing) {
            SetPoolLoopStartFrame(n, 0);
            SetPoolLoopEndFrame(n, clip->GetFrameCount() - 1);
        }
    } else {
        const uint64_t start = ReadLoopFrame(stream, "Could not deserialize loop start");
        if (!applyNothing)
            SetPoolLoopStartFrame(n, start);
        const uint64_t end = ReadLoopFrame(stream, "Could not deserialize loop end");
        if (!applyNothing)
            SetPoolLoopEndFrame(n, end);
    }
    bool keepSample = false;
    if (selection) {
        const auto currentSelection = GetPoolSelection(n);
        keepSample = currentSelection && *currentSelection == *selection && clip == currentClip;
    }
    std::shared_ptr<Sample> sample;
    if (!keepSample && clip)
        sample = MakePoolSample(n, clip, selection);

    if (mirrorsOnly) {
        if (n < SynthData::kPoolCount)
            poolSelections_[n] = selection;
    } else if (!applyNothing && !keepSample) {
        SetPoolSample(n, sample);
        SetPoolSelection(n, selection);
    }
    return true;
}

} // namespace DSP::Vesk
