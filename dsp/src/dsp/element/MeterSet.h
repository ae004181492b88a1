#pragma once

#include "dsp/element/Element.h"

#include "kvbase/util/params/KeyValueCoding.h"

#include <any>
#include <map>
#include <memory>

namespace DSP::Meter {

// One element's meters, reachable by meter name. Each value is a std::any
// holding the meter's std::shared_ptr<MeterResultDelegateBase>. UI thread only.
class MeterDelegatesCollection : public Controller::KeyValueCoding {
public:
    explicit MeterDelegatesCollection(const MeterDelegateMap& delegates);

    // A copy of the value stored under the meter name; empty when there is none.
    std::any ValueForKey(const String& name) override;
    std::set<String> AllKeys() const override;

private:
    std::map<String, std::any> delegates_;
};

// The meters of every element, by the element's own name (GetName, which need
// not be its name in the set). Answers a collection as a KeyValueCoding*.
// UI thread only.
class MeterSet : public Controller::KeyValueCoding {
public:
    std::any ValueForKey(const String& name) override;
    std::set<String> AllKeys() const override;

    // Replaces any collection stored under the element's own name.
    void RegisterMeters(Element& element);
    std::shared_ptr<MeterDelegatesCollection> GetCollection(const String& elementName) const;

private:
    std::map<String, std::shared_ptr<MeterDelegatesCollection>> collections_;
};

} // namespace DSP::Meter
