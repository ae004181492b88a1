// The synth element's smaller operations: macro names, library placeholders in stored
// paths, the pitch wheel, notes from the on-screen keyboard and the play-head feed.

#include "vesk/synth/Sample.h"
#include "vesk/synth/VeskElement.h"

namespace DSP::Vesk {

namespace {

const String kLibraryPlaceholder("VESKLIBRARY");
const String kSubPathPlaceholder("SUBPATH");
constexpr uint32_t kPitchBendUpIndex = 249, kPitchBendDownIndex = 681;

checked_value<String> AsStoredFolder(checked_value<String> folder)
{
    // "/" ends a folder as well as "\": appending "\" to "/data/Lib/" would keep it
    // from ever matching a path.
    if (folder && !folder->EndsWith(String("\\")) && !folder->EndsWith(String("/")))
        return *folder + String("\\");
    return folder;
}

String ForwardSlashes(const String& text) { return text.ReplaceChar('\\', '/'); }

// The placeholder followed by a separator stands for the whole folder text, which
// ends with its own separator; the bare placeholder is the older form.
String ExpandPlaceholder(const String& path, const String& placeholder, const String& folder)
{
    return path.Replace(placeholder + String("/"), folder)
        .Replace(placeholder + String("\\"), folder)
        .Replace(placeholder, folder);
}

} // namespace

std::vector<std::shared_ptr<const String>> VeskElement::DefaultMacroNames()
{
    std::vector<std::shared_ptr<const String>> names;
    for (uint32_t n = 0; n < SynthData::kMacroCount; ++n)
        names.push_back(std::make_shared<const String>("Macro"));
    return names;
}

std::shared_ptr<const String> VeskElement::GetMacroName(uint32_t n) const
{
    return n < macroNames_.size() ? macroNames_[n] : std::make_shared<const String>();
}

void VeskElement::SetMacroName(uint32_t n, std::shared_ptr<const String> name)
{
    if (n >= macroNames_.size())
        return;
    macroNames_[n] = name;
    macroNameChanged_(n, name);
}

void VeskElement::SetLibraryFolder(checked_value<String> folder) { libraryFolder_ = AsStoredFolder(std::move(folder)); }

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
                    playheadDisplay_.Push(v, p, {cell.tick + entry.milliseconds - lastTime, cell.delay,
                                                 int64_t(entry.clipFrame), true});
            }
            playheadDisplay_.Push(v, p, {cell.tick, cell.delay, cell.position, cell.positionValid});
        }
    }
}

} // namespace DSP::Vesk
