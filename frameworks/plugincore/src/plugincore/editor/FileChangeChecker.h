#pragma once

#include "kvbase/util/text/String.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace UI {

class CanvasUICodeToken;
class SimpleTimer;

// Polls the last-write times of a fixed list of files on a UI timer and signals each file
// whose time changed. Construction, ticks and destruction on the UI thread.
class FileChangeChecker {
public:
    using ChangedSignal = boost::signals2::signal<void(const String& path)>;

    // Takes the paths (the caller's list is left empty); files missing now are never watched.
    // Ticks run inside the code token when one is given.
    FileChangeChecker(int intervalMs, std::vector<String>& paths, std::shared_ptr<CanvasUICodeToken> codeToken = {});
    ~FileChangeChecker();
    FileChangeChecker(const FileChangeChecker&) = delete;
    FileChangeChecker& operator=(const FileChangeChecker&) = delete;

    boost::signals2::connection ConnectChanged(const ChangedSignal::slot_type& callback);
    // The timer's tick: one signal per changed file, in list order.
    void Check();

    const std::vector<String>& GetPaths() const { return paths_; }

    // Low 32 bits of the whole-second write time; -1 when the file layer cannot tell.
    static int32_t StampOf(const String& path);

private:
    ChangedSignal changed_;
    std::vector<String> paths_;
    std::unique_ptr<SimpleTimer> timer_;
    std::vector<int32_t> stamps_;
};

} // namespace UI
