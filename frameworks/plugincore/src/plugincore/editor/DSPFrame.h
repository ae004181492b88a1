#pragma once

#include "ui/core/ControllerSetFrame.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>

class Plugin;

namespace DSP {
class DSPSetBase;
}
namespace Util {
class ConfigFile;
}

namespace UI {

class MainPluginWindow;

// The editor's frame: it knows its plug-in instance, so widgets find parameter controllers by
// key path or by element and parameter name, and it catches the hidden gesture that opens the
// developer command line. UI thread only.
class DSPFrame : public ControllerSetFrame {
public:
    boost::signals2::signal<void()> signal;

    // The inclusive rectangle is the frame's; the audio values are copied once.
    DSPFrame(Canvas* canvas, Native::NativeWindow nativeWindow, void* layoutElement, const Point* topLeft,
             Plugin* instance, const String& name, const Rect* rect, MainPluginWindow* window);
    ~DSPFrame() override;

    // The gesture: a double-click (left or right) with Ctrl, Shift and Alt in the top-left
    // 20 x 20 pixels.
    bool PreviewMouseEvent(const MouseEvent& event) override;
    // Whether a frame's mouse event is that gesture (the standalone program's frame asks too).
    static bool IsConsoleGesture(const MouseEvent& event);

    // By element and parameter name; null for an unknown element, which creates nothing.
    virtual Controller::FloatParam* GetFloatController(const String& elementName, const String& parameterName);
    virtual Controller::BoolParam* GetBoolController(const String& elementName, const String& parameterName);
    virtual Controller::EnumParam* GetEnumController(const String& elementName, const String& parameterName);

    // By key path through the frame's key-value coding; null unless it reaches that kind.
    Controller::FloatParam* GetFloatController(const String& name) override;
    Controller::BoolParam* GetBoolController(const String& name) override;
    Controller::EnumParam* GetEnumController(const String& name) override;

    const String& GetFrameName() const { return name_; }
    Plugin* GetInstance() const { return instance_; }
    DSP::DSPSetBase* GetDSPSet() const { return dspSet_; }
    Util::ConfigFile* GetSettings() const { return settings_; }
    MainPluginWindow* GetWindow() const { return window_; }
    float GetSampleRate() const { return sampleRate_; }
    int GetChannelCount() const { return channelCount_; }
    int GetChannelFormat() const { return channelFormat_; }

    static constexpr int kGestureSide = 20;

private:
    template <typename Param> Param* Resolve(const String& name);

    String name_;
    Plugin* instance_;
    DSP::DSPSetBase* dspSet_ = nullptr;
    Util::ConfigFile* settings_ = nullptr;
    MainPluginWindow* window_;
    float sampleRate_ = 0;
    int channelCount_ = 0;
    int channelFormat_ = 0;
};

} // namespace UI
