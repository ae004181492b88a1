#pragma once

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/text/String.h"

#include <boost/noncopyable.hpp>

namespace Util {

// A text setting held for the lifetime of its owner: read from the store at
// construction, changed in memory, written back once when the object ends.
// The store must outlive the object. Used by one thread at a time.
class ConfigFileString : private boost::noncopyable {
public:
    ConfigFileString(ConfigFile& store, const String& valueName, const String& defaultValue);
    ~ConfigFileString();

    // The store is not touched until the object ends.
    void Set(const String& value) { value_ = value; }
    const String& Get() const { return value_; }

private:
    ConfigFile& store_;
    String valueName_;
    String value_;
};

} // namespace Util
