// Custom palette: values a user edited in the settings store, of any name and type, are applied
// without harm; integers and alphas land as read (an alpha by its low 8 bits), colour texts as
// they parse, and the answer says whether any name carried a known prefix. The store is kept in
// memory with the settings store's typed reads (the store itself has its own target).
// Input: lines "<kind><name>=<value>", kind 's' text, 'i' integer (decimal), anything else binary.
#include "ui/design/PalettePersistence.h"
#include "vesk/ui/VeskPalette.h"

#include "support/FuzzCheck.h"

#include "kvbase/util/io/ConfigFile.h"
#include "ui/core/Canvas.h"
#include "ui/core/ColorText.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

using Value = std::variant<std::string, int32_t, std::vector<uint8_t>>;

// Values of the "Palette" folder, in the order a listing gives them.
struct MemoryStore : Util::ConfigFile {
    MemoryStore() : Util::ConfigFile(String("Software\\Tolvane\\Fuzz Palette")) {}

    void ListValues(std::vector<String>& result, const String& keyPath) const override
    {
        if (keyPath == String("Palette"))
            for (const auto& [name, value] : values)
                result.push_back(String(name.c_str()));
    }
    String GetString(const String& name, const String& defaultValue) const override
    {
        const Value* value = Find(name);
        return value && std::holds_alternative<std::string>(*value) ? String(std::get<std::string>(*value).c_str())
                                                                    : defaultValue;
    }
    int32_t GetInt(const String& name, int32_t defaultValue) const override
    {
        const Value* value = Find(name);
        return value && std::holds_alternative<int32_t>(*value) ? std::get<int32_t>(*value) : defaultValue;
    }
    bool GetBool(const String& name, bool defaultValue) const override
    {
        if (name == String("Palette/CustomPaletteEnable"))
            return true;
        const Value* value = Find(name);
        return value && std::holds_alternative<int32_t>(*value) ? std::get<int32_t>(*value) != 0 : defaultValue;
    }

    const Value* Find(const String& name) const
    {
        const std::string text(name.Data() ? name.Data() : "", name.Length());
        if (text.rfind("Palette/", 0) != 0)
            return nullptr;
        const auto found = values.find(text.substr(8));
        return found == values.end() ? nullptr : &found->second;
    }

    std::map<std::string, Value> values;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    static UI::Canvas canvas("Fuzz Palette");
    MemoryStore store;
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        // Names as the store can hold them: no NUL, no key separators.
        if (equals == std::string::npos || equals < 2 || line.find('\0') < equals || line.find_first_of("/\\") < equals)
            continue;
        const std::string name = line.substr(1, equals - 1);
        const std::string value = line.substr(equals + 1);
        if (line[0] == 's')
            store.values[name] = value.substr(0, value.find('\0'));
        else if (line[0] == 'i')
            store.values[name] = int32_t(std::strtol(value.c_str(), nullptr, 10));
        else
            store.values[name] = std::vector<uint8_t>(value.begin(), value.end());
    }

    canvas.SetPalette(std::make_unique<UI::VeskPalette>());
    const UI::VeskPalette fresh;
    const bool found = UI::LoadCustomPalette(canvas, store, String("Palette/CustomPaletteEnable"), String("Palette"));

    bool prefixed = false;
    for (const auto& [name, value] : store.values) {
        const auto starts = [&name](const char* prefix) { return name.rfind(prefix, 0) == 0; };
        prefixed = prefixed || starts("Color.") || starts("Alpha.") || starts("Bool.") || starts("Int.");
        const int32_t* number = std::get_if<int32_t>(&value);
        if (starts("Int."))
            FUZZ_CHECK(canvas.GetPaletteInt(String(name.substr(4).c_str())) == (number ? *number : 0));
        if (starts("Alpha."))
            FUZZ_CHECK(canvas.GetPaletteAlpha(String(name.substr(6).c_str())) == uint8_t(number ? *number & 0xFF : 0));
        if (starts("Color.")) {
            const String entry(name.substr(6).c_str());
            const std::string* text = std::get_if<std::string>(&value);
            const checked_value<unsigned> parsed = text ? UI::ColorFromString(String(text->c_str()))
                                                        : checked_value<unsigned>();
            FUZZ_CHECK(canvas.GetPaletteColor(entry) ==
                       (parsed ? std::optional<uint32_t>(*parsed) : fresh.GetColor(entry)));
        }
    }
    FUZZ_CHECK(found == prefixed);
    return 0;
}
