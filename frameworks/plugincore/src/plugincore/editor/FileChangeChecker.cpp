/*
 * Detects changed files by comparing a stored stamp for each path with a fresh one on every timer
 * tick. The two lists run in parallel, so missing files are dropped before the first stamps are
 * taken.
 */
#include "plugincore/editor/FileChangeChecker.h"

#include "ui/platform/SimpleTimer.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/File.h"

#include <algorithm>

namespace UI {

FileChangeChecker::FileChangeChecker(int intervalMs, std::vector<String>& paths,
                                     std::shared_ptr<CanvasUICodeToken> codeToken)
    : paths_(std::move(paths))
{
    // A moved-from vector has no guaranteed content; clearing it makes the caller's list surely
    // empty.
    paths.clear();
    // A zero or negative interval becomes 1, since a negative one would turn into a huge unsigned
    // value.
    timer_ = std::make_unique<SimpleTimer>([this] { Check(); }, static_cast<uint32_t>(std::max(intervalMs, 1)), false,
                                           std::move(codeToken), 0);
    paths_.erase(std::remove_if(paths_.begin(), paths_.end(), [](const String& p) { return !Util::File::Exists(p); }),
                 paths_.end());
    stamps_.reserve(paths_.size());
    for (const String& path : paths_)
        stamps_.push_back(StampOf(path));
}

FileChangeChecker::~FileChangeChecker()
{
    stamps_.clear();
    timer_.reset();
    paths_.clear();
    changed_.disconnect_all_slots();
}

boost::signals2::connection FileChangeChecker::ConnectChanged(const ChangedSignal::slot_type& callback)
{
    return changed_.connect(callback);
}

int32_t FileChangeChecker::StampOf(const String& path)
{
    try {
        const Util::File file(path);
        return static_cast<int32_t>(Util::File::GetModificationTime(file.GetPath()).lastModification);
    } catch (const Util::Exception::FileIO&) {
        // A deleted file therefore signals once, then stays quiet until its stamp changes again.
        return -1;
    }
}

void FileChangeChecker::Check()
{
    for (size_t i = 0; i < paths_.size(); ++i) {
        const int32_t stamp = StampOf(paths_[i]);
        const bool changed = stamp != stamps_[i];
        // Stored before the signal, so a slot that calls Check again does not report the same
        // change twice.
        stamps_[i] = stamp;
        if (changed)
            changed_(paths_[i]);
    }
}

} // namespace UI
