#pragma once

#include "kvbase/util/text/String.h"

#include <boost/noncopyable.hpp>

namespace Util {

// An optional shared library loaded by name at run time and released with the
// object. A name with a "/" is a path (made absolute against the current
// folder); a bare file name goes through the system loader's search.
// Used by one thread at a time; not real-time safe.
class DynamicLibrary : private boost::noncopyable {
public:
    explicit DynamicLibrary(const String& name);
    ~DynamicLibrary();

    // True when the library is (or already was) loaded; a failed load shows
    // nothing and can be tried again.
    bool Load();
    bool IsLoaded() const { return module_ != nullptr; }
    // Null when nothing is loaded or the name is not exported.
    void* GetProcAddress(const String& name) const;
    void Unload();

    const String& GetName() const { return name_; }

private:
    String name_;
    void* module_ = nullptr;
};

} // namespace Util
