#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <vector>

namespace UI {

class ComboBox;
class DesignAid;
class ScrollView;
class SimpleEdit;
class SimplePushButton;
class Text;

// One registered window type in the window maker's list: a live example beside the type name.
class ExampleWindowItem : public Window {
public:
    boost::signals2::signal<void(ExampleWindowItem*)> Clicked;

    ExampleWindowItem(Frame* frame, Window* parent, const String& name, const String& typeName);
    ~ExampleWindowItem() override;

    const String& GetTypeName() const { return typeName_; }
    Window* GetExample() const { return example_; }
    bool IsHighlighted() const { return highlighted_; }
    void SetHighlighted(bool on);

    void Draw(DrawContext& context) override;
    bool OnMouseDown(const MouseEvent&) override;

protected:
    void OnBoundsChanged() override;

private:
    String typeName_;
    Window* example_ = nullptr;
    bool highlighted_ = false;
};

// The design tool that lists the window factory's types with an example of each and starts the
// placing of a new window of the chosen type under the single selected window. The root window
// of the design aid's "Window Maker Host Window". UI thread only.
class WindowMaker : public Window {
public:
    static constexpr uint32_t kBackground = 0xFFCCCCCDu;

    WindowMaker(Frame* frame, DesignAid* aid);
    ~WindowMaker() override;

    void OnSelectionChanged();
    void OnPromptEnded();
    void OnTypeChosen();
    void OnItemClicked(ExampleWindowItem* item);
    void OnNameCommitted();
    void Create();
    void UpdateItems();

    Text& GetParentText() const { return *parentText_; }
    ComboBox& GetTypeCombo() const { return *combo_; }
    SimpleEdit& GetNameEdit() const { return *nameEdit_; }
    SimplePushButton& GetCreateButton() const { return *create_; }
    ScrollView& GetItemView() const { return *scroll_; }
    const std::vector<ExampleWindowItem*>& GetItems() const { return items_; }
    Window* GetChosenParent() const { return parent_; }
    const String& GetChosenType() const { return type_; }

protected:
    void OnBoundsChanged() override;

private:
    DesignAid* aid_;
    Text* parentText_ = nullptr;
    ComboBox* combo_ = nullptr;
    SimpleEdit* nameEdit_ = nullptr;
    SimplePushButton* create_ = nullptr;
    ScrollView* scroll_ = nullptr;
    std::vector<ExampleWindowItem*> items_;
    Window* parent_ = nullptr;
    String type_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
