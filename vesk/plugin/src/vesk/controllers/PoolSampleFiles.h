#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Velmar {
class Clip;
}

namespace UI {

// The sample file extensions a pool takes, exact case, in the dialog's and the folder
// listing's order.
inline constexpr const char* kSampleFileExtensions = ".wav\n.aif\n.aiff\n.vess";

// Appends the full paths of the folder's sample files, not recursing, sorted by their
// ASCII-lowered names; an extension in other case is not listed. UI thread.
void ListSampleFilesInFolder(const String& folder, std::vector<String>& out);

// The file after (or before) current in the list, wrapping; the first (or last) when
// current is not listed; empty for an empty list.
String StepSampleFile(const std::vector<String>& files, const String& current, bool forwards);

// A sample file opened as a clip for a pool, or why it cannot be: the caption and text of
// the message the editor shows.
struct SampleFileCheck {
    std::shared_ptr<Velmar::Clip> clip; // null when refused
    String caption;
    String text;
};

// Opens and checks a sample file: its type, its clip, a rate of 6000-192000 Hz and at
// least 100 frames. UI thread; reads the file.
SampleFileCheck OpenSampleFile(const String& path);

// A pool's loop frames carried over to a new clip of newLength frames from one of
// oldLength (0: no old clip). An empty loop becomes the whole clip; a loop scales with
// the length; the frames never pass the clip's last frame.
struct LoopFrames {
    uint64_t start = 0;
    uint64_t end = 0;
};
LoopFrames CarryLoopFrames(LoopFrames loop, uint64_t oldLength, uint64_t newLength);

// The factor a selection's times are scaled by when a clip of newLength frames replaces
// one of oldLength: 1 without an old clip or with an empty one.
double ClipLengthRatio(uint64_t oldLength, uint64_t newLength);

} // namespace UI
