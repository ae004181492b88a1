/*
 * Box turns the callbacks it receives into text lines in a shared vector, and Fixture owns what
 * the boxes need: a canvas with its factory, one frame, a scratch folder and the log. A box made
 * without a log borrows its parent's, so one vector records a whole tree in call order. Tests put
 * a layout on disk with WriteLayout, let windows load or save it, and look at ReadLayout or the
 * log. UseOverride points the process-wide resource manager at the scratch folder, and the
 * destructor clears it again.
 */
#pragma once

// A small window tree for the layout reader and writer tests: a "Box" type that logs what a
// layout does to it, registered with the canvas's factory, and an override folder of its own.

#include "kvbase/util/io/ResourceManager.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/PropertyTypes.h"
#include "ui/core/Window.h"

#include "support/ScratchFolder.h"
#include "support/TestHive.h"

#include <tinyxml2.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace LayoutTest {

class Box : public UI::Window {
public:
    Box(UI::Frame* frame, UI::Window* parent, const String& name, std::vector<std::string>* log = nullptr)
        : Window(frame, parent, name), log_(log != nullptr      ? log
                                            : parent != nullptr ? LogOf(parent)
                                                                : nullptr)
    {
        AddProperty<String>("Caption", UI::PropertyType::kString, String());
        ConnectChanged("Caption", [this] {
            Note("caption " + std::string(GetProperty<String>("Caption").ValueOr(String()).CStr()));
        });
    }
    void OnLayoutLoaded() override { Note("loaded"); }
    void ApplyMetric(int index, int value) override
    {
        Note("metric " + std::to_string(index) + "=" + std::to_string(value));
    }
    void OnChildAdded(UI::Window* child) override { Note("child " + std::string(child->GetName().CStr())); }

private:
    static std::vector<std::string>* LogOf(UI::Window* window)
    {
        // A parent that is not a Box gives null, so a box below a Stray logs nothing, and neither
        // do the boxes below that one.
        Box* box = dynamic_cast<Box*>(window);
        return box != nullptr ? box->log_ : nullptr;
    }
    void Note(const std::string& what)
    {
        if (log_ != nullptr)
            log_->push_back(std::string(GetName().CStr()) + ": " + what);
    }
    std::vector<std::string>* log_;
};

// Not registered with the factory.
class Stray : public UI::Window {
public:
    using Window::Window;
};

struct Fixture : TestHive::Private {
    Fixture()
    {
        canvas.GetWindowFactory().Register<Box>("Box");
        std::filesystem::create_directories(folder / "UI/Layout");
        root = new Box(&frame, nullptr, "Root", &log);
    }
    ~Fixture()
    {
        // The root is deleted here because it uses the frame and the log, and members are
        // destroyed only after this body.
        delete root;
        Util::ResourceManager::Instance().SetOverride({});
    }
    void UseOverride() { Util::ResourceManager::Instance().SetOverride(String(folder.string().c_str())); }
    void WriteLayout(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the caller loads it.
        std::ofstream(folder / "UI/Layout" / (name + ".layout"), std::ios::binary) << text;
    }
    std::string ReadLayout(const std::string& name) const
    {
        std::ifstream in(folder / "UI/Layout" / (name + ".layout"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    String Folder() const { return String(folder.string().c_str()); }

    // Declaration order matters: frame takes the canvas's address, and folder refers into scratch.
    UI::Canvas canvas {"Layouts", 0, 0, String(), "UI/Layout"};
    UI::Frame frame {&canvas};
    ScratchFolder scratch {"layouts"};
    const std::filesystem::path& folder = scratch.path;
    std::vector<std::string> log;
    Box* root = nullptr;
};

} // namespace LayoutTest
