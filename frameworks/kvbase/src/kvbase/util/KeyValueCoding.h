#pragma once

#include "kvbase/util/String.h"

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
};

} // namespace Controller
