#pragma once

#include "kvbase/util/Object.h"
#include "kvbase/util/text/String.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Controller {
class KeyValueCoding;
}
namespace DSP {
class DSPSetBase;
class ParamSetImpl;
} // namespace DSP
namespace UI {
class Frame;
}
namespace Util {
class ConfigFile;
}

namespace ConsoleCommand {

// What the developer console needs of the editor it belongs to. UI thread.
class Delegate {
public:
    virtual ~Delegate() = default;
    virtual UI::Frame* GetFrame() = 0;
    virtual Util::ConfigFile* GetSettings() = 0;
    virtual void OnUnmatchedCommand(const String& line) = 0;
    virtual void ShowPaletteEditor() = 0;
    virtual void SetResourceDirectory(const std::optional<String>& path) = 0;
    virtual String GetVersionDescription() = 0;
    virtual DSP::DSPSetBase* GetDSPSet() = 0;
    virtual DSP::ParamSetImpl* GetParamSet() = 0;
    virtual void RefreshEditor() = 0;
    virtual void EmitConsoleValue(const std::pair<String, String>& value) = 0;
    virtual void ShowScriptConsole() = 0;
    virtual void GetBuildInfo(std::map<String, String>& info) = 0;
};

// Whether this build carries the developer tools: without them no command line opens, so a
// user can never reach the crash commands.
bool HasDeveloperTools();

class Manager;

// The developer tools' library gives the commands their bodies through this one hook, set once at
// start; every manager made afterwards runs it at the end of its construction.
using BodyInstaller = void (*)(Manager& manager);
void SetBodyInstaller(BodyInstaller installer);

struct Command {
    using Function = std::function<void(Manager&, const String& line)>;
    String name;
    String help;
    Function function;
};

// The console's command table: a line's first word names the command, which gets the whole
// line; a line that names none goes to the delegate unchanged. UI thread.
class Manager : public Object {
public:
    explicit Manager(Delegate* delegate);

    void Execute(const String& line);
    Delegate* GetDelegate() const { return delegate_; }
    // Null for an unknown name.
    const Command* Find(const String& name) const;
    // In registration order.
    const std::vector<String>& GetCommandNames() const { return order_; }
    // Gives a registered command its body; false for an unknown name.
    bool SetFunction(const String& name, Command::Function function);
    // Stores a new command; false, and nothing stored, for a name with a blank or one already in
    // the table.
    bool AddCommand(const String& name, String help, Command::Function function);
    // Gives a registered command the help of its body; false for an unknown name.
    bool SetHelp(const String& name, String help);

private:
    void Register(const char* name, String help, Command::Function function);

    std::map<String, Command> commands_;
    std::vector<String> order_;
    Delegate* delegate_;
};

} // namespace ConsoleCommand
