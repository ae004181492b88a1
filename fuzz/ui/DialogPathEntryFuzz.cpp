// Names typed into a file dialog's name edit: any text resolves to nothing (blank) or to one
// absolute path made only of real components, which resolves to itself again when typed.
#include "ui/core/FileDialogs.h"

#include "support/FuzzCheck.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first line is the folder the dialog shows (a fixed one without a line), the rest typed.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t line = bytes.find('\n');
    const std::string folder = line == std::string::npos ? "/scratch/samples/" : bytes.substr(0, line);
    const std::string typed = line == std::string::npos ? bytes : bytes.substr(line + 1);
    const String result = UI::Native::ResolveTypedPath(String(folder.c_str()), String(typed.c_str()));
    if (result.IsEmpty())
        return 0;
    const std::string path(result.CStr(), result.Length());
    FUZZ_CHECK(path[0] == '/');
    FUZZ_CHECK(path == "/" || path.back() != '/');
    FUZZ_CHECK(path.find("//") == std::string::npos);
    std::vector<String> parts;
    result.Split('/', parts);
    for (size_t i = 1; i < parts.size(); ++i)
        FUZZ_CHECK(parts[i] != "." && parts[i] != ".." && (path == "/" || !parts[i].IsEmpty()));
    // Quoted, so that spaces at its ends stay part of the name.
    FUZZ_CHECK(UI::Native::ResolveTypedPath(String("/"), "\"" + result + "\"") == result);
    return 0;
}
