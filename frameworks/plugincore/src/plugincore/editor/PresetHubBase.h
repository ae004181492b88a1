#pragma once

#include "plugincore/preset/PresetContents.h"

#include "kvbase/util/Object.h"
#include "kvbase/util/text/String.h"

#include <boost/signals2/signal.hpp>

#include <map>
#include <memory>

namespace Preset {

class PresetDSPInterfaceBase;
class PresetFileBase;
class PresetFileFactoryBase;

// The one path by which a preset's contents reach the running synthesizer; the
// base of the editor's preset controller. Makes a default preset when built and
// never applies it. No cross-fade here: the owner brackets each load.
// UI thread only.
class PresetHubBase : public Object {
public:
    // Neither is owned; the factory must outlive the hub.
    PresetHubBase(PresetFileFactoryBase* factory, PresetDSPInterfaceBase* dspInterface);
    ~PresetHubBase() override;

    virtual std::map<String, bool> GetCategoryMap() const = 0;

    // AboutToApply, the contents into the DSP, the "PresetLoaded" record with
    // the file's name, Applied.
    void Load(const std::shared_ptr<PresetFileBase>& file, const PresetContents& contents);

    boost::signals2::signal<void()>& AboutToApply() { return aboutToApply_; }
    boost::signals2::signal<void()>& Applied() { return applied_; }

    PresetFileFactoryBase* GetFactory() const { return factory_; }
    PresetDSPInterfaceBase* GetDSPInterface() const { return dspInterface_; }
    const std::shared_ptr<PresetFileBase>& GetDefaultPreset() const { return defaultPreset_; }
    const PresetContents& GetDefaultContents() const { return defaultContents_; }

private:
    PresetFileFactoryBase* factory_;
    PresetDSPInterfaceBase* dspInterface_;
    std::shared_ptr<PresetFileBase> defaultPreset_;
    PresetContents defaultContents_;
    boost::signals2::signal<void()> aboutToApply_;
    boost::signals2::signal<void()> applied_;
};

} // namespace Preset
