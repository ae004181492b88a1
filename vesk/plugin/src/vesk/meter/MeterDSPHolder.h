#pragma once

#include "dsp/element/DSPCommand.h"
#include "dsp/element/ElementHost.h"

#include "kvbase/util/text/String.h"

#include <boost/noncopyable.hpp>

#include <any>
#include <functional>
#include <memory>

namespace DSP::Meter {

// A meter delegate's view of the element that produces its results.
class MeterDSPHolder : private boost::noncopyable {
public:
    explicit MeterDSPHolder(std::shared_ptr<const String> name) : name_(std::move(name)) {}

    // Any thread; real-time safe.
    virtual ElementHost* GetHost() = 0;
    // Any thread; real-time safe.
    virtual bool IsActive(int32_t side) = 0;
    // UI thread; the element (or the poster) owns the command from here on.
    virtual void PostCommand(std::unique_ptr<DSPCommand> command) = 0;
    // UI thread, before any command is posted.
    virtual void SetCommandPoster(std::function<void(std::unique_ptr<DSPCommand>)> poster) = 0;
    // Any thread; real-time safe.
    virtual float GetSampleRate() = 0;
    virtual uint32_t GetChannelCount() = 0;
    virtual uint32_t GetChannelFormat() = 0;
    virtual uint32_t GetFrameOffset() = 0;
    // Holds the element pointer. Any thread.
    virtual std::any GetElement() = 0;
    virtual ~MeterDSPHolder() = default;

    const String& GetName() const { return *name_; }

private:
    std::shared_ptr<const String> name_;
};

// The holder of an element of type E. The host is taken at construction: an
// element is bound to its host for life, and the delegate may need it while the
// element is being torn down.
template <typename E> class MeterDSPHolderImpl final : public MeterDSPHolder {
public:
    MeterDSPHolderImpl(E* element, std::shared_ptr<const String> name)
        : MeterDSPHolder(std::move(name)), element_(element), host_(element->GetElementHost())
    {
    }

    ElementHost* GetHost() override { return host_; }
    bool IsActive(int32_t side) override { return element_->IsActive(side); }
    void PostCommand(std::unique_ptr<DSPCommand> command) override
    {
        if (commandPoster_)
            commandPoster_(std::move(command));
        else
            element_->PostCommand(std::move(command));
    }
    void SetCommandPoster(std::function<void(std::unique_ptr<DSPCommand>)> poster) override
    {
        commandPoster_ = std::move(poster);
    }
    float GetSampleRate() override { return element_->GetSampleRate(); }
    uint32_t GetChannelCount() override { return element_->GetChannelCount(); }
    uint32_t GetChannelFormat() override { return element_->GetChannelFormat(); }
    uint32_t GetFrameOffset() override { return element_->GetFrameOffset(); }
    std::any GetElement() override { return std::any(element_); }

private:
    E* element_;
    ElementHost* host_;
    std::function<void(std::unique_ptr<DSPCommand>)> commandPoster_;
};

} // namespace DSP::Meter
