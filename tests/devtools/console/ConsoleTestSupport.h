#pragma once

#include "devtools/console/ConsoleCommands.h"

#include "plugincore/editor/ConsoleCommand.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ConsoleTest {

struct Box {
    std::string title;
    std::string text;
    DevTools::BoxIcon icon;
};

// Keeps every box and clipboard text the commands produce.
class RecordingOutput : public DevTools::ConsoleOutput {
public:
    void ShowBox(const String& title, const String& text, DevTools::BoxIcon icon) override
    {
        boxes.push_back({title.CStr(), text.CStr(), icon});
    }
    bool AskYesNo(const String& title, const String& text, DevTools::BoxIcon icon) override
    {
        boxes.push_back({title.CStr(), text.CStr(), icon});
        return answer;
    }
    void CopyText(const String& text) override { clipboard.push_back(text.CStr()); }
    void OpenPage(const String& address) override { pages.push_back(address.CStr()); }
    void PostMessage(const String& title, const String& text) override
    {
        posted.push_back({title.CStr(), text.CStr(), DevTools::BoxIcon::None});
    }

    const Box& Last() const
    {
        static const Box none {"<no box>", "", DevTools::BoxIcon::None};
        return boxes.empty() ? none : boxes.back();
    }

    std::vector<Box> boxes;
    std::vector<std::string> clipboard;
    std::vector<std::string> pages;
    std::vector<Box> posted;
    bool answer = true;
};

// A delegate that records what reaches it.
class RecordingDelegate : public ConsoleCommand::Delegate {
public:
    UI::Frame* GetFrame() override { return frame; }
    Util::ConfigFile* GetSettings() override { return settings; }
    void OnUnmatchedCommand(const String& line) override { unmatched.push_back(line.CStr()); }
    void ShowPaletteEditor() override {}
    void SetResourceDirectory(const std::optional<String>& path) override { resourceDirectory.push_back(path); }
    String GetVersionDescription() override { return version; }
    DSP::DSPSetBase* GetDSPSet() override { return dspSet; }
    DSP::ParamSetImpl* GetParamSet() override { return paramSet; }
    void RefreshEditor() override { ++refreshes; }
    void EmitConsoleValue(const std::pair<String, String>& value) override { values.push_back(value); }
    void ShowScriptConsole() override {}
    void GetBuildInfo(std::map<String, String>& info) override { info.insert(buildInfo.begin(), buildInfo.end()); }

    std::vector<std::string> unmatched;
    std::vector<std::optional<String>> resourceDirectory;
    std::vector<std::pair<String, String>> values;
    std::map<String, String> buildInfo;
    String version;
    DSP::DSPSetBase* dspSet = nullptr;
    DSP::ParamSetImpl* paramSet = nullptr;
    UI::Frame* frame = nullptr;
    Util::ConfigFile* settings = nullptr;
    int refreshes = 0;
};

} // namespace ConsoleTest
