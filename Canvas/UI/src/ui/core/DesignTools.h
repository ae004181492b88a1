/*
 * Defines a parentless window that shares ownership of its settings file, so the file object lives
 * at least as long as the window.
 */
#pragma once

#include "ui/core/StringWidthCache.h"
#include "ui/core/Window.h"
#include "ui/design/DesignAid.h"

#include <memory>

namespace Util {
class ConfigFile;
}

namespace UI {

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
