#pragma once

#include <memory>

namespace ConsoleCommand {
class Manager;
}

namespace DevTools {

class ConsoleOutput;

// "cv", "dumpparams", "bug", "hotdraw", "crash2001" and "crash2002".
void InstallDiagnosticCommands(ConsoleCommand::Manager& manager, std::shared_ptr<ConsoleOutput> output);
// "scramble", "default", "comptodefault", "comptoseed" and "snapshot".
void InstallParamCommands(ConsoleCommand::Manager& manager, std::shared_ptr<ConsoleOutput> output);
// "parampanel", the design settings, "designaid", "resourcedir" and "preset".
void InstallToolCommands(ConsoleCommand::Manager& manager, std::shared_ptr<ConsoleOutput> output);

} // namespace DevTools
