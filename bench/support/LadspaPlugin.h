/*
 * Finds a plug-in by walking the library's descriptor table, makes one instance and drives it
 * through the descriptor's function pointers. Control ports are bound once to a member array, so a
 * changed value needs no reconnecting. The caller must connect the audio ports before the first
 * run.
 */
#pragma once

// One LADSPA plug-in loaded from /usr/lib/ladspa by label, its control ports set by
// index and its audio ports connected by the caller; the library stays open while the
// object lives.

#include <ladspa.h>

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace Bench {

class LadspaPlugin {
public:
    LadspaPlugin(const std::string& file, const char* label, unsigned long rate)
        : library_(dlopen(("/usr/lib/ladspa/" + file).c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!library_)
            throw std::runtime_error("cannot load " + file);
        auto descriptorOf = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(library_, "ladspa_descriptor"));
        // The descriptor function returns null past its last index, so an unknown label leaves the
        // descriptor null, as does a library without the symbol.
        for (unsigned long i = 0; descriptorOf && (descriptor_ = descriptorOf(i)) != nullptr; ++i)
            if (std::strcmp(descriptor_->Label, label) == 0)
                break;
        if (!descriptor_)
            throw std::runtime_error(std::string("no plug-in ") + label);
        handle_ = descriptor_->instantiate(descriptor_, rate);
        // Sized before the loop takes addresses: the plug-in keeps them, so the array must not be
        // resized while the instance lives.
        controls_.assign(descriptor_->PortCount, 0.0f);
        for (unsigned long p = 0; p < descriptor_->PortCount; ++p)
            if (LADSPA_IS_PORT_CONTROL(descriptor_->PortDescriptors[p]))
                descriptor_->connect_port(handle_, p, &controls_[p]);
    }
    ~LadspaPlugin()
    {
        // The cleanup code lives in the library, so it runs before the library is closed.
        if (handle_)
            descriptor_->cleanup(handle_);
        if (library_)
            dlclose(library_);
    }
    LadspaPlugin(const LadspaPlugin&) = delete;
    LadspaPlugin& operator=(const LadspaPlugin&) = delete;

    void SetControl(unsigned long port, float value) { controls_[port] = value; }
    void Connect(unsigned long port, float* data) { descriptor_->connect_port(handle_, port, data); }
    void Activate()
    {
        if (descriptor_->activate)
            descriptor_->activate(handle_);
    }
    void Run(unsigned long frames) { descriptor_->run(handle_, frames); }

private:
    void* library_;
    const LADSPA_Descriptor* descriptor_ = nullptr;
    LADSPA_Handle handle_ = nullptr;
    std::vector<float> controls_;
};

} // namespace Bench
