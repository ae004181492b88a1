/*
 * Turns a live tree of windows into layout XML and writes it to disk. SaveToFile builds one
 * document and hands the children that are not dialogs to WriteWindow, which writes them and their
 * descendants. The two call each other: a window naming a valid layout gets its children saved to
 * that layout's file, while its own element refers to it by name. One call can thus write several
 * files, and a nested file is written before the document that led to it.
 */
#include "kvbase/util/io/Path.h"
#include "ui/core/Canvas.h"
#include "ui/core/Dialog.h"
#include "ui/core/Frame.h"
#include "ui/core/Layout.h"
#include "ui/core/ReplaceFile.h"
#include "ui/core/Window.h"

#include <tinyxml2.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace UI::Layout {

namespace {

bool IsDialog(const Window* window)
{
    // The cast also gives null for a null pointer, which then counts as no dialog. Windows that
    // pass this test are left out of the saved layout.
    return dynamic_cast<const Dialog::Base*>(window) != nullptr;
}

void WriteGeometry(const Window& window, tinyxml2::XMLElement& element)
{
    // Bounds are inclusive, so right and bottom name the last pixel: left 10 and right 19 give a
    // Width of 10.
    const Rect bounds = window.GetBounds();
    element.SetAttribute("X", bounds.left);
    element.SetAttribute("Y", bounds.top);
    element.SetAttribute("Width", bounds.right - bounds.left + 1);
    element.SetAttribute("Height", bounds.bottom - bounds.top + 1);
}

void WriteProperties(const Window& window, tinyxml2::XMLElement& element)
{
    std::vector<Util::PropertySerializer::SerializedProperty> properties;
    window.GetSerializer().SerializeProperties(window, properties);
    for (const auto& property : properties) {
        // An entry without a name or a type is skipped, but one with an empty value is still
        // written.
        if (property.name.IsEmpty() || property.typeName.IsEmpty())
            continue;
        tinyxml2::XMLElement* child = element.InsertNewChildElement("Property");
        child->SetAttribute("Name", property.name.CStr());
        child->SetAttribute("Type", property.typeName.CStr());
        child->SetAttribute("Value", property.text.CStr());
    }
}

// Null when the window's class is not registered: it is left out with its subtree.
tinyxml2::XMLElement* WriteFullElement(const Window& window, tinyxml2::XMLElement& parent)
{
    // The lookup comes before the insertion, so an unregistered class returns with the parent
    // element untouched.
    String typeName;
    if (window.IsDesignCreated()) {
        const checked_value<String> registered = window.GetCanvas()->GetWindowFactory().GetTypeName(&window);
        if (!registered)
            return nullptr;
        typeName = *registered;
    }
    tinyxml2::XMLElement* element = parent.InsertNewChildElement(window.IsDesignCreated() ? "NewChild" : "Child");
    element->SetAttribute("Name", window.GetName().CStr());
    if (window.IsDesignCreated())
        element->SetAttribute("Type", typeName.CStr());
    if (window.GetLayoutMode() != Window::kLayoutHidden)
        WriteGeometry(window, *element);
    WriteProperties(window, *element);
    return element;
}

// SaveToFile passes full as true for the direct children of a document root; the recursion below
// passes false.
void WriteWindow(const String& folder, Frame* frame, const Window& window, tinyxml2::XMLElement& parent, bool full)
{
    const int mode = window.GetLayoutMode();
    tinyxml2::XMLElement* element = nullptr;
    // Modes are compared by order, so renumbering the kLayout constants would change which windows
    // get a full element. The others start with a name alone.
    if (full || mode <= Window::kLayoutOwnFile || window.IsDesignCreated()) {
        element = WriteFullElement(window, parent);
        if (element == nullptr)
            return;
    } else {
        element = parent.InsertNewChildElement("Child");
        element->SetAttribute("Name", window.GetName().CStr());
    }
    const String layoutName = window.GetLayoutName();
    // The nested save passes false, so the root of that file gets neither this window's geometry
    // nor its properties.
    if (!layoutName.IsEmpty() && IsValidName(layoutName)) {
        SaveToFile(folder, PathOf(window.GetCanvas()->GetLayoutFolder(), layoutName), frame,
                   const_cast<Window*>(&window), false);
        element->SetAttribute("Layout", layoutName.CStr());
    } else if (layoutName.IsEmpty() && mode != Window::kLayoutOwnFile && mode != Window::kLayoutHidden) {
        for (const Window* child : window.GetChildren()) {
            if (!IsDialog(child))
                WriteWindow(folder, frame, *child, *element, false);
        }
    }
    // An element with neither geometry nor child elements is removed again. Testing after the
    // recursion lets bare branches collapse from the leaves upwards.
    const char* x = element->Attribute("X");
    if ((x == nullptr || *x == '\0') && element->FirstChildElement() == nullptr)
        parent.DeleteChild(element);
}

} // namespace

// Without a window, the frame's top-level windows become the children of the root. Nested saves
// pass writeRootGeometry as false, which skips the block that saves to the window's own file and
// so ends that recursion.
bool SaveToFile(const String& folder, const String& relativePath, Frame* frame, Window* window, bool writeRootGeometry)
{
    if (frame == nullptr && window == nullptr)
        return false;
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" standalone=\"yes\""));
    tinyxml2::XMLElement* root = document.NewElement(DocumentType().CStr());
    document.InsertEndChild(root);
    bool childrenElsewhere = false;
    if (window != nullptr && writeRootGeometry) {
        // A root whose contents came from its own file keeps that reference and its geometry, and
        // its children go to that file, so what is saved loads back to the same tree and saves
        // the same again.
        const String layoutName = window->GetLayoutName();
        if (window->GetLayoutMode() == Window::kLayoutOwnFile && IsValidName(layoutName)) {
            const String ownPath = PathOf(window->GetCanvas()->GetLayoutFolder(), layoutName);
            // If this save already targets the window's own file, the children stay in this
            // document; a nested save would be overwritten by this one with no children in it.
            childrenElsewhere = ownPath != relativePath;
            if (childrenElsewhere)
                SaveToFile(folder, ownPath, frame, window, false);
            root->SetAttribute("Layout", layoutName.CStr());
        }
        WriteGeometry(*window, *root);
        WriteProperties(*window, *root);
    }
    // A named empty vector for the reference below to bind to when the children went to their own
    // file.
    const std::vector<Window*> none;
    const std::vector<Window*>& windows = childrenElsewhere   ? none
                                          : window != nullptr ? window->GetChildren()
                                                              : frame->GetTopLevelWindows();
    for (const Window* child : windows) {
        if (!IsDialog(child))
            WriteWindow(folder, frame != nullptr ? frame : window->GetFrame(), *child, *root, true);
    }
    // Replaced whole, so a failed save leaves the old file as it was.
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    const String target = InFolder(folder, relativePath);
    const std::string path(target.CStr(), target.Length());
    // An override folder fresh from the design aid has no layout folder yet; the folder itself
    // must exist, so a mistyped one is not made on the way.
    std::error_code error;
    const std::filesystem::path overrideFolder(std::string(folder.CStr(), folder.Length()));
    // These overloads report through the error code instead of throwing. Whether the save worked
    // is decided by ReplaceFile alone.
    if (!folder.IsEmpty() && std::filesystem::is_directory(overrideFolder, error))
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // CStrSize counts the terminating zero, which must not reach the file.
    return ReplaceFile(path, printer.CStr(), size_t(printer.CStrSize() - 1));
}

} // namespace UI::Layout
