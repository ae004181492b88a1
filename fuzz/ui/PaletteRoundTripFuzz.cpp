// Palette saved by the palette editor and read back: whatever names and values a palette holds,
// Save writes only values directly under the palette key, and Load into an empty palette gives
// every entry whose name can be stored (no "/" or "\") its value again; the enable flag is set.
// The store is kept in memory with the settings store's typed reads and writes.
// Input: lines "<kind><name>=<value>", kind 'c' colour (hexadecimal), 'a' alpha, 'b' bool, 'i' int
// (decimal); other lines are skipped.
#include "ui/design/PalettePersistence.h"

#include "support/FuzzCheck.h"

#include "kvbase/util/io/ConfigFile.h"
#include "ui/core/Canvas.h"
#include "ui/core/Palette.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

using Value = std::variant<std::string, int32_t>;

// Copies by length rather than up to the first NUL, so the map key holds the same bytes as the
// String.
std::string Std(const String& text)
{
    return std::string(text.CStr(), text.Length());
}

// Values by full path ("key/name"), split at the last "/".
struct MemoryStore : Util::ConfigFile {
    MemoryStore() : Util::ConfigFile(String("Software\\Tolvane\\Fuzz Palette Round Trip")) {}

    void ListValues(std::vector<String>& result, const String& keyPath) const override
    {
        // The slash added to the key keeps a sibling such as "Palette2/x" out of the list for
        // "Palette". With that key "Palette/Knob" is listed as "Knob", while "Palette/a/b" is
        // skipped because a further slash follows the prefix.
        const std::string prefix = Std(keyPath) + "/";
        for (const auto& [path, value] : values)
            if (path.rfind(prefix, 0) == 0 && path.find('/', prefix.size()) == std::string::npos)
                result.push_back(String(path.substr(prefix.size()).c_str()));
    }
    String GetString(const String& name, const String& fallback) const override
    {
        // A value stored as an integer is not converted: it gives the fallback, just as a missing
        // name does.
        const auto found = values.find(Std(name));
        return found != values.end() && std::holds_alternative<std::string>(found->second)
                   ? String(std::get<std::string>(found->second).c_str())
                   : fallback;
    }
    bool SetString(const String& name, const String& value) override
    {
        // Assigning replaces the kind as well as the value, so a name holds either a string or an
        // integer, whichever was written last.
        values[Std(name)] = Std(value);
        return true;
    }
    int32_t GetInt(const String& name, int32_t fallback) const override
    {
        const auto found = values.find(Std(name));
        return found != values.end() && std::holds_alternative<int32_t>(found->second)
                   ? std::get<int32_t>(found->second)
                   : fallback;
    }
    bool SetInt(const String& name, int32_t value) override
    {
        values[Std(name)] = value;
        return true;
    }
    // Bools share the integer slots as 1 and 0. A bool therefore reads back through GetInt too,
    // and any nonzero integer reads as true.
    bool GetBool(const String& name, bool fallback) const override { return GetInt(name, fallback ? 1 : 0) != 0; }
    bool SetBool(const String& name, bool value) override { return SetInt(name, value ? 1 : 0); }
    bool DeleteValue(const String& name) override { return values.erase(Std(name)) != 0; }

    std::map<std::string, Value> values;
};

// Tells which names are expected back after the round trip. For the others the checks below
// require the loaded palette to have no entry at all.
bool Storable(const std::string& name)
{
    return name.find_first_of("/\\") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    UI::Canvas saved("Fuzz Palette Saved");
    UI::Canvas loaded("Fuzz Palette Loaded");
    auto palette = std::make_unique<UI::Palette>();
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        // A position below 2 leaves no room for both a kind and a name, so "c=ff" is skipped.
        // Lines with a NUL are skipped because the name passes through c_str(), which would cut it
        // there.
        if (equals == std::string::npos || equals < 2 || line.find('\0') != std::string::npos)
            continue;
        const String name(line.substr(1, equals - 1).c_str());
        const std::string value = line.substr(equals + 1);
        // Text without a number reads as 0, so such a line still makes an entry. The line
        // "cKnob=ff8000" gives the name "Knob" and the colour 0xFF8000.
        const unsigned long number = std::strtoul(value.c_str(), nullptr, line[0] == 'c' ? 16 : 10);
        switch (line[0]) {
        case 'c':
            palette->SetColor(name, static_cast<uint32_t>(number));
            break;
        case 'a':
            // Only the low eight bits are kept, so a typed 300 is stored as 44. The comparison
            // later uses the palette's own value, not the typed one.
            palette->SetAlpha(name, static_cast<uint8_t>(number));
            break;
        case 'b':
            palette->SetBool(name, number != 0);
            break;
        case 'i':
            palette->SetInt(name, static_cast<int>(std::strtol(value.c_str(), nullptr, 10)));
            break;
        default:
            break;
        }
    }
    // The palette is handed over here, so every later read of the expected values goes through the
    // canvas.
    saved.SetPalette(std::move(palette));
    // This one starts empty, so that whatever is found in it after loading came from the store.
    loaded.SetPalette(std::make_unique<UI::Palette>());

    MemoryStore store;
    const String enable("Palette/CustomPaletteEnable");
    const String key("Palette");
    UI::SavePaletteToSettings(saved, store, enable, key);
    // Position 8 is just past "Palette/": a slash from there on would put the value in a deeper
    // key, where ListValues does not find it.
    for (const auto& [path, value] : store.values)
        FUZZ_CHECK(path.rfind("Palette/", 0) == 0 && path.find('/', 8) == std::string::npos);
    UI::LoadCustomPalette(loaded, store, enable, key);

    std::vector<String> names;
    saved.ListPaletteColorNames(names);
    for (const String& name : names)
        FUZZ_CHECK(loaded.GetPaletteColor(name) == (Storable(Std(name)) ? saved.GetPaletteColor(name) : std::nullopt));
    // Emptied before each listing, so that names of one kind are not looked up as another.
    names.clear();
    saved.ListPaletteAlphaNames(names);
    for (const String& name : names)
        FUZZ_CHECK(loaded.GetPaletteAlpha(name) == (Storable(Std(name)) ? saved.GetPaletteAlpha(name) : std::nullopt));
    names.clear();
    saved.ListPaletteBoolNames(names);
    for (const String& name : names)
        FUZZ_CHECK(loaded.GetPaletteBool(name) == (Storable(Std(name)) ? saved.GetPaletteBool(name) : std::nullopt));
    names.clear();
    saved.ListPaletteIntNames(names);
    for (const String& name : names)
        FUZZ_CHECK(loaded.GetPaletteInt(name) == (Storable(Std(name)) ? saved.GetPaletteInt(name) : std::nullopt));

    // Clearing comes last because it removes what the load had to read. Only the enable flag may
    // remain, and an empty store passes as well.
    UI::ClearPaletteSettings(store, enable, key);
    for (const auto& [path, value] : store.values)
        FUZZ_CHECK(path == "Palette/CustomPaletteEnable");
    return 0;
}
