// Plain forms of the macro names, the library path collapse and the pool reader,
// until their full forms replace this file.

#include "vesk/synth/VeskElement.h"

#include "dsp/Region.h"

#include "kvbase/util/Exception.h"

namespace DSP::Vesk {

std::shared_ptr<const String> VeskElement::GetMacroName(uint32_t n) const
{
    // An index past the end gives an empty string, not a null pointer.
    return n < macroNames_.size() ? macroNames_[n] : std::make_shared<const String>();
}

void VeskElement::SetMacroName(uint32_t n, std::shared_ptr<const String> name)
{
    if (n >= macroNames_.size())
        return;
    macroNames_[n] = name;
    macroNameChanged_(n, name);
}

std::shared_ptr<const String> VeskElement::CollapseLibraryPath(const std::shared_ptr<const String>& path) const
{
    return path;
}

// Reads one pool entry in stream order: the path, then, unless sampleOnly is set, a selection
// flag, an optional region and two 64-bit loop frames. The reads all come before the first setter,
// so a stream that throws leaves the pool as it was.
bool VeskElement::ReadPoolState(Util::DataStream& stream, uint32_t n, bool sampleOnly)
{
    try {
        String path;
        stream.ReadString(path);
        bool hasSelection = false;
        if (!sampleOnly)
            stream >> hasSelection;
        std::shared_ptr<const Region> selection;
        if (hasSelection) {
            selection = Region::Read(stream);
            // A region that is empty or invalid counts as no selection.
            if (!selection || selection->IsEmpty() || !selection->IsValid())
                selection.reset();
        }
        if (!sampleOnly) {
            uint64_t start = 0;
            uint64_t end = 0;
            stream >> start >> end;
            // The values are dropped only while loading in keep-reference mode; they are read even
            // then, which leaves the stream at the end of this entry.
            if (loadMode_ != kLoadKeepReference || !loading_) {
                SetPoolLoopStartFrame(n, start);
                SetPoolLoopEndFrame(n, end);
            }
        }
        if (loadMode_ != kLoadKeepReference || !loading_) {
            SetPoolFilePath(n, path.IsEmpty() ? nullptr : std::make_shared<const String>(path));
            SetPoolSelection(n, selection);
        }
        return true;
    } catch (const Exception::Base&) {
        return false;
    }
}

} // namespace DSP::Vesk
