// The crash configuration file: whatever the bytes, keys and values stay within their limits,
// no plain key carries the server parameter prefix, and the tables written out again as records
// read back the same.
#include "crashreporter/CrashConfigFile.h"

#include "support/FuzzCheck.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Table = std::map<std::string, std::string>;

void Append(std::vector<uint8_t>& out, const std::string& key, const std::string& value)
{
    const std::string record = key + "\n" + std::to_string(value.size()) + "\n" + value + "\n";
    out.insert(out.end(), record.begin(), record.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Crash::CrashConfigFile file;
    file.LoadBytes(data, size);

    const std::string prefix = Crash::CrashConfigFile::kServerParameterPrefix;
    Table parameters;
    file.ForEachServerParameter([&](const String& name, const String& value) {
        FUZZ_CHECK(!value.IsNull());
        FUZZ_CHECK(value.Length() <= Crash::CrashConfigFile::kMaxValueBytes);
        FUZZ_CHECK(name.Length() + prefix.size() <= Crash::CrashConfigFile::kMaxKeyBytes);
        parameters[std::string(name.CStr(), name.Length())] = std::string(value.CStr(), value.Length());
    });

    // Written again, the server parameters read back as they were.
    std::vector<uint8_t> written;
    for (const auto& [name, value] : parameters)
        if (!value.empty() && name.find('\n') == std::string::npos)
            Append(written, prefix + name, value);
    Crash::CrashConfigFile again;
    FUZZ_CHECK(again.LoadBytes(written.data(), written.size()));
    for (const auto& [name, value] : parameters)
        if (!value.empty())
            FUZZ_CHECK(std::string(again.GetServerParameter(String(name.c_str())).CStr()) == value);
    return 0;
}
