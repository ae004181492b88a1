#pragma once

#include <functional>
#include <string>

namespace Platform::FFT::Detail {

// Where the single-precision planner's wisdom is kept: the file $VESK_FFT_WISDOM names
// (tests point it at a folder of their own), else <$XDG_CACHE_HOME or ~/.cache>/Tolvane/
// fftw3f.wisdom. Empty when no place is known.
std::string WisdomPath();

// Brings the planner's wisdom in from the file, and when `complete` says it lacks
// something, measures under a lock on the file shared by every process, so that one
// process measures and the others wait and import what it wrote. measure is called with
// the lock held and the file's wisdom imported; what the planner knows then is written
// beside the file, behind a line with its length and checksum, and renamed over it, and
// the planner holds what it imports from the file, as in every other process. A file
// that cannot be read, is damaged or does not parse is ignored (and replaced); FFTW only
// ever sees wisdom intact as it was written. Answers whether the wisdom the planner holds afterwards is
// complete and the same as the file's, so that every process plans alike; when it is not
// (no place for the file, the file cannot be written, or the lock stays taken for a minute)
// the planner is left holding the file's wisdom alone, or none. Called under the planner lock.
bool LoadOrMeasureWisdom(const std::string& path, const std::function<bool()>& complete,
                         const std::function<void()>& measure);

} // namespace Platform::FFT::Detail
