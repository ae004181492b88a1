#pragma once

#include "kvbase/util/text/String.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

namespace Crash {

// The crash configuration file the crashed program leaves beside its dump: records of a key
// line, a decimal length line and that many value bytes. Keys beginning with the server
// parameter prefix are the fields the upload passes on under the rest of the key; every other
// key is a plain value. The file comes from outside this program, so it is read within limits.
class CrashConfigFile {
public:
    static constexpr const char* kServerParameterPrefix = "BreakpadServerParameterPrefix_";
    static constexpr size_t kMaxFileBytes = 1024 * 1024;
    static constexpr size_t kMaxKeyBytes = 256;
    static constexpr size_t kMaxValueBytes = 64 * 1024;

    CrashConfigFile() = default;

    // Reads the whole file; true when the end of the records was reached. Records read before a
    // failure stay.
    bool Load(const String& path);
    // The same over bytes already in memory.
    bool LoadBytes(const uint8_t* data, size_t size);

    // Lookups enter an absent key with a null value: a server parameter looked up is then sent as
    // an empty field, a plain one still counts as absent.
    String Get(const String& key);
    String GetServerParameter(const String& name);
    String GetHostProgramDisplayName();
    String GetProductDisplayName();
    void ForEachServerParameter(const std::function<void(const String& name, const String& value)>& visit) const;

private:
    std::map<String, String> values_;
    std::map<String, String> serverParameters_;
};

} // namespace Crash
