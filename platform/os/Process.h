#pragma once

#include <cstddef>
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

// Collects the children started without waiting that have ended since: a program that starts
// another and lives on calls it from its periodic tick, so that none stays a zombie until the
// next start. Any thread; not real-time safe.
void ReapEndedChildren();

// Starts the program as SpawnProcess does, with its standard output into a pipe, and waits
// for it to end; the first maxBytes bytes it wrote are kept in output (the rest is read and
// dropped). True when the child was started. Any thread; not real-time safe.
bool RunForOutput(const std::string& program, const std::vector<std::string>& arguments, std::string& output,
                  size_t maxBytes = 4096);

// The absolute path of an executable file of that name in one of the absolute
// folders of PATH (relative entries are skipped); empty when there is none.
// Any thread; not real-time safe.
std::string FindProgram(const std::string& name);

// A program that comes with the running one: beside it (where an installation puts it), else,
// when the running program lies in the build tree's folder ownFolder, in that tree's folder
// buildFolder (a sibling of ownFolder). The places looked in, in that order, go to searched when
// given. The absolute path of a regular executable file; empty when no place holds one.
// Any thread; not real-time safe.
std::string FindCompanionProgram(const std::string& name, const std::string& buildFolder, const std::string& ownFolder,
                                 std::vector<std::string>* searched = nullptr);

} // namespace Platform::Os
