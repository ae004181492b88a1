// The synth element's smaller operations: macro names, library placeholders in stored
// paths, the pitch wheel, notes from the on-screen keyboard and the play-head feed.

#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/ReactivateVoicesCommand.h"
#include "vesk/synth/voices/SetNoteStateCommand.h"
#include "vesk/synth/voices/SetPitchWheelCommand.h"
#include "vesk/synth/voices/VeskVoiceController.h"

#include <algorithm>
#include <cmath>

namespace DSP::Vesk {

namespace {

const String kLibraryPlaceholder("VESKLIBRARY");
const String kSubPathPlaceholder("SUBPATH");
constexpr uint32_t kPitchBendUpIndex = 249, kPitchBendDownIndex = 681;

String ForwardSlashes(const String& text)
{
    return text.ReplaceChar('\\', '/');
}

checked_value<String> AsStoredFolder(checked_value<String> folder)
{
    // A folder of no name would be stored as a lone separator, and collapsing would then put the
    // placeholder at every separator of every path the pools store: no folder instead.
    if (folder && ForwardSlashes(*folder).Replace(String("/"), String()).IsEmpty())
        return {};
    // "/" ends a folder as well as "\": appending "\" to "/data/Lib/" would keep it
    // from ever matching a path.
    if (folder && !folder->EndsWith(String("\\")) && !folder->EndsWith(String("/")))
        return *folder + String("\\");
    return folder;
}

// The placeholder followed by a separator stands for the whole folder text, which
// ends with its own separator; the bare placeholder is the older form.
String ExpandPlaceholder(const String& path, const String& placeholder, const String& folder)
{
    return path.Replace(placeholder + String("/"), folder)
        .Replace(placeholder + String("\\"), folder)
        .Replace(placeholder, folder);
}

} // namespace

String VeskElement::GetMacroName(uint32_t n) const
{
    return n < macroNames_.size() ? macroNames_[n] : String("");
}

void VeskElement::SetMacroName(uint32_t n, const String& name)
{
    if (n >= macroNames_.size())
        return;
    macroNames_[n] = name;
    macroNameChanged_(n, name);
}

void VeskElement::SetLibraryFolder(checked_value<String> folder)
{
    libraryFolder_ = AsStoredFolder(std::move(folder));
}

void VeskElement::SetLibrarySubPath(checked_value<String> subPath)
{
    librarySubPath_ = AsStoredFolder(std::move(subPath));
}

String VeskElement::ExpandLibraryPath(const String& path) const
{
    if (!libraryFolder_ || path.IsEmpty())
        return path;
    const String expanded = ExpandPlaceholder(path, kLibraryPlaceholder, *libraryFolder_);
    return ForwardSlashes(ExpandPlaceholder(expanded, kSubPathPlaceholder, librarySubPath_.ValueOr(String())));
}

String VeskElement::CollapseLibraryPath(const String& path) const
{
    if (!libraryFolder_ || path.IsEmpty())
        return path;
    // Compared with "/" throughout, so that a path already expanded (with "/")
    // still finds a folder stored with "\".
    String collapsed = ForwardSlashes(path).Replace(ForwardSlashes(*libraryFolder_), kLibraryPlaceholder + String("/"));
    if (librarySubPath_ && !librarySubPath_->IsEmpty())
        collapsed = collapsed.Replace(ForwardSlashes(*librarySubPath_), kSubPathPlaceholder + String("/"));
    return collapsed;
}

void VeskElement::SetPitchWheel(int32_t wheel)
{
    const float up = GetFloatParamValue(1, kPitchBendUpIndex);
    const float down = GetFloatParamValue(1, kPitchBendDownIndex);
    const float w = float(wheel) / 8191.0f;
    const uint32_t move = voiceController_->RememberBend(wheel >= 0 ? w * up * 100.0f : w * down * -100.0f);
    PostCommand(std::make_unique<SetPitchWheelCommand>(this, wheel, move));
}

int32_t VeskElement::GetPitchWheelPosition() const
{
    const float up = GetFloatParamValue(1, kPitchBendUpIndex);
    const float down = GetFloatParamValue(1, kPitchBendDownIndex);
    if (up == 0.0f && down == 0.0f)
        return 0;
    const double cents = voiceController_->GetRememberedBend();
    const double range = cents >= 0.0 ? double(up) * 100.0 : double(down) * -100.0;
    if (range == 0.0)
        return 0;
    const double v = cents * 8191.0 / range;
    return int32_t(v >= 0.0 ? v + 0.5 : v - 0.5);
}

void VeskElement::SetNoteState(uint8_t note, checked_value<uint8_t> velocity, bool on)
{
    PostCommand(std::make_unique<SetNoteStateCommand>(this, note, velocity.ValueOr(0), on));
}

void VeskElement::GetKeyStates(std::bitset<128>& keys) const
{
    keys.reset();
    if (voiceController_)
        voiceController_->GetKeyStates(keys);
}

void VeskElement::ReactivateVoices()
{
    PostCommand(std::make_unique<ReactivateVoicesCommand>(this));
}

void VeskElement::ReceivePlayheads(const PlayheadTable& snapshot)
{
    const uint32_t voices = std::min<uint32_t>(uint32_t(snapshot.size()), ::PlayheadTable::kVoiceCount);
    for (uint32_t v = 0; v < voices; ++v) {
        for (uint32_t p = 0; p < ::PlayheadTable::kPoolCount; ++p) {
            const PlayheadCell& cell = snapshot[v][p];
            if (!cell.tickValid) {
                playheadDisplay_.ClearSlot(v, p);
                continue;
            }
            const auto sample = GetPoolSample(p);
            if (cell.stretchStart && sample && !sample->GetTimeMap().empty()) {
                const auto& map = sample->GetTimeMap();
                const uint32_t lastTime = map.back().milliseconds;
                for (const Sample::TimeMapEntry& entry : map)
                    playheadDisplay_.Push(
                        v, p, {cell.tick + entry.milliseconds - lastTime, cell.delay, int64_t(entry.clipFrame), true});
            }
            playheadDisplay_.Push(v, p, {cell.tick, cell.delay, cell.position, cell.positionValid});
        }
    }
}

} // namespace DSP::Vesk
