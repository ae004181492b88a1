// Custom palette: values a user edited in the settings store, of any name and type, are applied
// without harm; integers and alphas land as read (an alpha by its low 8 bits), and the answer
// says whether any name carried a known prefix.
// Input: lines "<kind><name>=<value>", kind 's' text, 'i' integer (decimal), anything else binary.
#include "vesk/ui/CustomPalette.h"
#include "vesk/ui/VeskPalette.h"

#include "support/FuzzCheck.h"

#include "kvbase/util/ConfigFile.h"
#include "ui/core/Canvas.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string gStore;

void RemoveStore()
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        ::unlink((gStore + suffix).c_str());
}

bool Plain(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("VESK_TEST_TMP");
    gStore = std::string(tmp ? tmp : "/tmp") + "/fuzz-palette-" + std::to_string(::getpid()) + ".sqlite3";
    ::setenv("VESK_REGISTRY", gStore.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    RemoveStore();
    Util::ConfigFile store(String("Software\\Tolvane\\Fuzz Palette"));
    store.SetBool(String("Palette/CustomPaletteEnable"), true);

    std::map<std::string, int32_t> ints; // plain names written as integers, last write kept
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (line.size() < 2 || equals == std::string::npos || equals < 2)
            continue;
        const std::string name = line.substr(1, equals - 1);
        const std::string value = line.substr(equals + 1);
        const String path = String("Palette/") + String(name.c_str());
        if (line[0] == 's') {
            if (store.SetString(path, String(value.c_str())))
                ints.erase(name);
        } else if (line[0] == 'i') {
            const int32_t number = int32_t(std::strtol(value.c_str(), nullptr, 10));
            if (store.SetInt(path, number) && Plain(name))
                ints[name] = number;
        } else {
            if (store.SetBinary(path, std::vector<uint8_t>(value.begin(), value.end())))
                ints.erase(name);
        }
    }

    UI::Canvas canvas("Fuzz Palette");
    canvas.SetPalette(std::make_unique<UI::VeskPalette>());
    const bool found = UI::LoadCustomPalette(canvas, store, String("Palette/CustomPaletteEnable"), String("Palette"));

    std::vector<String> listed;
    store.ListValues(listed, String("Palette"));
    bool prefixed = false;
    for (const String& name : listed)
        for (const char* prefix : {"Color.", "Alpha.", "Bool.", "Int."})
            prefixed = prefixed || name.StartsWith(String(prefix));
    FUZZ_CHECK(found == prefixed);
    for (const auto& [name, number] : ints) {
        if (name.rfind("Int.", 0) == 0 && Plain(name.substr(4)))
            FUZZ_CHECK(canvas.GetPaletteInt(String(name.substr(4).c_str())) == number);
        if (name.rfind("Alpha.", 0) == 0 && Plain(name.substr(6)))
            FUZZ_CHECK(canvas.GetPaletteAlpha(String(name.substr(6).c_str())) == uint8_t(number & 0xFF));
    }
    RemoveStore();
    return 0;
}
