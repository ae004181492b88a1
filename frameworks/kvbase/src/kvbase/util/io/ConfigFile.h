#pragma once

#include "kvbase/util/text/String.h"
#include "platform/registry/Registry.h"

#include <boost/noncopyable.hpp>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Util {

// Named, typed settings kept in the registry below one root key. A name is a
// value path: "/" and "\" separate key levels ("\/" is a literal slash), the
// last level names the value. Reads never fail: a missing value or one of
// another type answers the default. Nothing is cached: every call opens,
// uses and closes its own key, so one store may be shared between threads.
// Every operation: any thread, not real-time safe (file I/O).
class ConfigFile : private boost::noncopyable {
public:
    using Hive = Platform::Registry::Hive;

    // The root key is neither opened nor created here.
    explicit ConfigFile(const String& root);
    ConfigFile(const String& root, Hive hive);
    virtual ~ConfigFile();

    // The root with backslash separators.
    virtual String GetRoot() const;
    // Names of the sub-keys (values) of the key path below the root; an empty
    // path lists the root itself. A missing key gives an empty list.
    virtual void ListKeys(std::vector<String>& result, const String& keyPath) const;
    virtual void ListValues(std::vector<String>& result, const String& keyPath) const;

    virtual String GetString(const String& name, const String& defaultValue) const;
    virtual bool SetString(const String& name, const String& value);
    virtual float GetFloat(const String& name, float defaultValue) const;
    virtual void SetFloat(const String& name, float value);
    virtual bool GetBool(const String& name, bool defaultValue) const;
    virtual bool SetBool(const String& name, bool value);
    virtual int32_t GetInt(const String& name, int32_t defaultValue) const;
    virtual bool SetInt(const String& name, int32_t value);
    virtual uint64_t GetUInt64(const String& name, uint64_t defaultValue) const;
    virtual bool SetUInt64(const String& name, uint64_t value);
    virtual uint32_t GetUInt(const String& name, uint32_t defaultValue) const;
    virtual bool SetUInt(const String& name, uint32_t value);
    // On a miss the vector is emptied.
    virtual void GetBinary(const String& name, std::vector<uint8_t>& data) const;
    virtual bool SetBinary(const String& name, const std::vector<uint8_t>& data);
    virtual bool SetBinary(const String& name, const void* data, size_t size);
    virtual bool DeleteValue(const String& name);
    // Deletes the key the whole name addresses; fails while it has sub-keys.
    virtual bool DeleteKey(const String& name);
    // Copies one value, type and bytes, from the source store to the same name here.
    virtual void CopyValue(const String& name, const ConfigFile& source);
    // Every write is already stored when it returns.
    virtual void Flush();

    // (key path, value name) of a name below a root, both with backslash separators.
    static std::pair<String, String> SplitPath(const String& root, const String& name);

private:
    String root_;
    Hive hive_;
};

} // namespace Util
