#pragma once

#include "kvbase/util/text/String.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <vector>

namespace DSP::Vesk {
class ModRoutingController;
}
namespace UI {
class TextAdventure;
}

namespace Controller {

// A line-oriented console over the modulation routing, with a short history of echoed input
// and replies (index 0 newest) and the hidden adventure. Without a routing the routing
// commands do nothing. UI thread.
class ModConsoleController {
public:
    static constexpr unsigned HistorySize = 7;

    ModConsoleController(unsigned historySize, std::shared_ptr<DSP::Vesk::ModRoutingController> routing);
    virtual ~ModConsoleController();
    ModConsoleController(const ModConsoleController&) = delete;
    ModConsoleController& operator=(const ModConsoleController&) = delete;

    // Fired after every command and after the help.
    boost::signals2::signal<void()> changed;

    void ExecuteCommand(const String& line);
    String GetHistoryLine(unsigned n) const;
    void AddHistoryLine(const String& line);
    void PrintHelp();

    // Applies every row of a routing table file.
    void ConnectFile(const String& path);
    // Checks every row against the routing and writes "Result: pass" or "Result: fail" to the report.
    void VerifyFile(const String& inputPath, const String& reportPath);

private:
    void AddLines(const String& text);

    std::vector<String> history_;
    std::shared_ptr<DSP::Vesk::ModRoutingController> routing_;
    std::unique_ptr<UI::TextAdventure> adventure_;
};

} // namespace Controller
