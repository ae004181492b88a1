/*
 * Turns a parsed layout document into changes on live windows. ApplyDocumentIn checks the root,
 * configures the given window from it and walks the elements below; ApplyChild finds or creates
 * each window, configures it and recurses. A Layout attribute leads back into LoadIn with the same
 * LoadState, so nested documents share one window count and one list of open layouts. Elements
 * that cannot be used are skipped without failing the load.
 */
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Layout.h"
#include "ui/core/LayoutLoadState.h"
#include "ui/core/Window.h"

#include <tinyxml2.h>

#include <algorithm>
#include <vector>

namespace UI::Layout {

namespace {

String AttributeText(const tinyxml2::XMLElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    return value != nullptr ? String(value) : String();
}

bool HasText(const tinyxml2::XMLElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    return value != nullptr && *value != '\0';
}

// Unparseable numbers count as 0; the range keeps surfaces built from the bounds sane.
int Coordinate(const tinyxml2::XMLElement& element, const char* name, int low, int high)
{
    // With limits 0 and 16384, "99999" becomes 16384, "-5" becomes 0 and "abc" becomes 0.
    const checked_value<int> value = AttributeText(element, name).ToInt();
    return std::clamp(value ? *value : 0, low, high);
}

void ApplyGeometry(Window& window, const tinyxml2::XMLElement& element)
{
    const int x = Coordinate(element, "X", -kMaxExtent, kMaxExtent);
    const int y = Coordinate(element, "Y", -kMaxExtent, kMaxExtent);
    const int width = Coordinate(element, "Width", 0, kMaxExtent);
    const int height = Coordinate(element, "Height", 0, kMaxExtent);
    window.SetBounds(x, y, width, height);
    // Read back from the window rather than taken from the attributes, so the layout bounds match
    // what the window holds after SetBounds.
    window.SetLayoutBounds(window.GetBounds());
}

void ApplyMetrics(Window& window, const tinyxml2::XMLElement& element)
{
    // Metrics are numbered from 0 without gaps: with Metric0, Metric1 and Metric3 present, the
    // loop stops at the missing Metric2 and Metric3 is not applied. An empty or unparseable value
    // ends it too.
    for (int index = 0;; ++index) {
        const String name = String("Metric%1").ArgInt(index);
        const char* text = element.Attribute(name.CStr());
        if (text == nullptr || *text == '\0')
            return;
        const checked_value<int> value = String(text).ToInt();
        if (!value)
            return;
        window.SetMetric(index, *value, true);
    }
}

void ApplyLayoutAttribute(LoadState& state, const String& folder, Frame* frame, Window* window,
                          const tinyxml2::XMLElement& element)
{
    const String name = AttributeText(element, "Layout");
    if (window == nullptr || name.IsEmpty() || !IsValidName(name))
        return;
    const String path = PathOf(frame->GetCanvas()->GetLayoutFolder(), name);
    {
        // Refused when this path is already being applied or 16 layouts are open, which ends a
        // cycle such as A naming B and B naming A. The scope closes right after the load, so a
        // sibling may use the same layout again.
        ApplyingScope scope(state, path);
        if (scope.Entered())
            LoadIn(state, folder, path, frame, window);
    }
    // Recorded even when the nested load was refused or failed, so the window keeps its reference
    // to the named layout.
    window->SetLayoutMode(Window::kLayoutOwnFile);
    window->SetLayoutName(name);
}

void ApplyProperty(Frame* frame, Window* window, const tinyxml2::XMLElement& element)
{
    const String type = AttributeText(element, "Type");
    const String name = AttributeText(element, "Name");
    // Properties of a document applied without a window have no target and are dropped. An empty
    // value is still passed on.
    if (window == nullptr || type.IsEmpty() || name.IsEmpty())
        return;
    frame->GetCanvas()->GetPropertySerializer().DeserializeProperty(*window, name, type,
                                                                    AttributeText(element, "Value"));
}

String ElementName(const tinyxml2::XMLElement& element)
{
    const String name = AttributeText(element, "Name");
    if (!name.IsEmpty())
        return name;
    // Without a Name attribute the element's leading text serves, so <Child>Ok</Child> names the
    // window Ok.
    const tinyxml2::XMLNode* first = element.FirstChild();
    const tinyxml2::XMLText* text = first != nullptr ? first->ToText() : nullptr;
    return text != nullptr && text->Value() != nullptr ? String(text->Value()) : String();
}

Window* ResolveChild(LoadState& state, Frame* frame, Window* parent, const tinyxml2::XMLElement& element)
{
    const String name = ElementName(element);
    // The limit is tested before anything is created. Once 10000 windows are reached, further
    // elements and all below them are skipped, while the load still succeeds.
    if (name.IsEmpty() || state.windows >= kMaxWindowsPerLoad)
        return nullptr;
    Window* window = nullptr;
    if (element.Name() == std::string_view("Child")) {
        // Child looks up a window that already exists, among the frame's top-level windows when
        // there is no parent; the other branch creates one of the given type.
        window = parent != nullptr ? parent->GetChild(name) : frame->FindTopLevelWindow(name);
    } else {
        const String type = AttributeText(element, "Type");
        if (!type.IsEmpty())
            window = frame->GetCanvas()->GetWindowFactory().Create(type, frame, parent, name);
    }
    // Found and created windows both count, since either costs work.
    if (window != nullptr)
        ++state.windows;
    return window;
}

bool IsWindowElement(const tinyxml2::XMLElement& element)
{
    const std::string_view name = element.Name();
    return name == "Child" || name == "NewChild";
}

void ApplyChild(LoadState& state, const String& folder, Frame* frame, Window* parent,
                const tinyxml2::XMLElement& element)
{
    Window* window = ResolveChild(state, frame, parent, element);
    if (window == nullptr)
        return;
    // X decides for the whole group: without it, the element's size, nested layout and metrics are
    // not read either.
    if (HasText(element, "X")) {
        ApplyGeometry(*window, element);
        ApplyLayoutAttribute(state, folder, frame, window, element);
        // The nested layout's root is applied to this same window, so the element's metrics are
        // set after it: Metric0 of 5 there and 8 here leaves 8 as the last value set.
        ApplyMetrics(*window, element);
    }
    // Properties last: a value may depend on the children being there and configured.
    std::vector<const tinyxml2::XMLElement*> properties;
    for (const tinyxml2::XMLElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (child->Name() == std::string_view("Property"))
            properties.push_back(child);
        else if (IsWindowElement(*child))
            ApplyChild(state, folder, frame, window, *child);
    }
    for (const tinyxml2::XMLElement* property : properties)
        ApplyProperty(frame, window, *property);
    // Runs after the children's own hooks and this window's properties, so the hook meets a
    // finished subtree.
    window->OnLayoutLoaded();
}

} // namespace

String DocumentType()
{
    return String("%1-%2").Arg("KvCanvasLayout").ArgInt(1);
}

bool ApplyDocumentIn(LoadState& state, const String& folder, const tinyxml2::XMLDocument& document, Frame* frame,
                     Window* window)
{
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    // The name must match exactly, number included, so a root called KvCanvasLayout-2 is refused
    // before any window is touched.
    if (root == nullptr || frame == nullptr || DocumentType() != root->Name())
        return false;
    if (window != nullptr) {
        ApplyMetrics(*window, *root);
        if (HasText(*root, "X"))
            ApplyGeometry(*window, *root);
        ApplyLayoutAttribute(state, folder, frame, window, *root);
    }
    // Root properties are applied in document order among the windows, not held back as in
    // ApplyChild, so one that needs a child must follow it in the document. The root window's
    // loaded hook is left to the caller.
    for (const tinyxml2::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        if (element->Name() == std::string_view("Property"))
            ApplyProperty(frame, window, *element);
        else if (IsWindowElement(*element))
            ApplyChild(state, folder, frame, window, *element);
    }
    return true;
}

bool ApplyDocument(const String& folder, const tinyxml2::XMLDocument& document, Frame* frame, Window* window)
{
    LoadState state;
    return ApplyDocumentIn(state, folder, document, frame, window);
}

bool IsValidName(const String& name)
{
    // The view takes the stored length, so a NUL inside the name is seen and refused like any
    // other character outside the set. "Main.v2" passes; "a/b" and "C:x" do not, as separators and
    // colons are outside it.
    const std::string_view text(name.CStr(), name.Length());
    if (text.empty() || text == "." || text == "..")
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
               c == '.' || c == '-';
    });
}

String PathOf(const String& layoutFolder, const String& name)
{
    // "Layouts" and "Main" give "Layouts/Main.layout". The name is not checked here, so callers
    // run IsValidName first.
    return layoutFolder + "/" + name + ".layout";
}

} // namespace UI::Layout
