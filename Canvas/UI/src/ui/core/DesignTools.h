#pragma once

#include "ui/core/StringWidthCache.h"
#include "ui/core/Window.h"
#include "ui/design/Design.h"

#include <memory>

namespace Util {
class ConfigFile;
}

namespace UI {

// The design tools' windows and caches as the canvas creates them; their contents come with the
// design tools. UI thread only.
class DesignAid : public DesignAidLink {
public:
    explicit DesignAid(Frame* frame) : frame_(frame) {}
    void SetStatusText(const String&) override {}
    void SetSelection(const std::vector<Window*>&) override {}
    Frame* GetFrame() const { return frame_; }

private:
    Frame* frame_;
};

class PaletteEditor : public Window {
public:
    PaletteEditor(Frame* frame, std::shared_ptr<Util::ConfigFile> settings)
        : Window(frame, nullptr, "PaletteEditor"), settings_(std::move(settings))
    {
    }

private:
    std::shared_ptr<Util::ConfigFile> settings_;
};

} // namespace UI
