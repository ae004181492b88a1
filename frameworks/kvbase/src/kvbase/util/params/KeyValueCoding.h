#pragma once

#include "kvbase/util/text/String.h"

#include <any>
#include <set>

namespace Controller {

// How widgets and views find parameters and controllers: by a dotted key path
// such as "dsp.<element>.<parameter id>". The values handed out are pointers,
// stored under exactly these types so that callers can take them out again:
// KeyValueCoding*, FloatParam*, BoolParam*, EnumParam*.
// UI thread only.
class KeyValueCoding {
public:
    // The value under one key; empty when the key is unknown.
    virtual std::any ValueForKey(const String& key);
    // The value at the end of a dotted path. Each level resolves the rest of
    // the path itself; anything but a KeyValueCoding before the last '.'
    // gives an empty value.
    virtual std::any ResolveKeyPath(const String& keyPath);
    // The keys this object answers, in String order.
    virtual std::set<String> AllKeys() const;
    virtual ~KeyValueCoding() = default;

    // The pointer at the end of the path when the value there holds exactly a T*; else null.
    template <typename T> T* ValueForKeyPathAs(const String& keyPath)
    {
        const std::any value = ResolveKeyPath(keyPath);
        T* const* typed = std::any_cast<T*>(&value);
        return typed ? *typed : nullptr;
    }
};

} // namespace Controller
