#pragma once

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/text/String.h"

#include <cstdint>
#include <string>

namespace Updater {

// Whether the editor's start-up should run a silent check now: "UpdateInterval" 1, 2 or 3 (daily,
// weekly, monthly) and more than that many seconds since "LastUpdateCheckTime" (missing: 0).
bool IsUpdateDue(const Util::ConfigFile& settings, uint32_t now);

// The program the starter runs: "UpdaterPath" when set (an absolute path to a regular executable
// file, else none), otherwise "tolvane-updater" beside the running program, else, for the
// standalone in its build folder, in the build tree's updater folder. Empty: none.
std::string UpdaterProgram(const Util::ConfigFile& settings);

// Starts the updater, with "-silent" or no arguments, through no shell and without waiting.
// No installer records the products on Linux: the product's "CurrentVersion" is written first
// when missing. False when there is no program to start or the start failed.
bool StartUpdater(Util::ConfigFile& settings, bool silent, const String& product, const String& version);

} // namespace Updater
