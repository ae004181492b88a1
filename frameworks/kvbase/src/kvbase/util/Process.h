#pragma once

#include "kvbase/util/text/String.h"

#include <vector>

namespace Util {

// Starts a program with the caller's environment and current folder and no
// inherited descriptors, never through a shell. The command line is split into
// arguments as the Windows runtime splits one (white space separates, double
// quotes group, backslashes escape a quote); when its first argument names the
// program itself, as a command line written "\"program\" \"arg\"" does, it is
// the program's own name and not passed twice. With wait, blocks until the
// program ends. True when it was started. Any thread; not real-time safe.
bool LaunchProcess(const String& program, bool wait, const String& commandLine);

// The arguments of a command line, split as LaunchProcess splits it.
std::vector<String> SplitCommandLine(const String& commandLine);

} // namespace Util
