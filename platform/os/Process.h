#pragma once

#include <string>
#include <vector>

namespace Platform::Os {

// Starts the program file (never looked up in PATH) with an argument vector
// (arguments[0] is the name the child sees as its own), the caller's environment
// and current folder, default signal handling, and no descriptors open but
// standard input, output and error. No shell takes part. With wait, blocks until
// the child ends. True when the child was started. A child that is not waited
// for is collected by a later start once it has ended (or by the system when this
// process ends), so unwaited starts leave no growing trail of zombies.
// Any thread; not real-time safe.
bool SpawnProcess(const std::string& program, const std::vector<std::string>& arguments, bool wait);

// The absolute path of an executable file of that name in one of the absolute
// folders of PATH (relative entries are skipped); empty when there is none.
// Any thread; not real-time safe.
std::string FindProgram(const std::string& name);

} // namespace Platform::Os
