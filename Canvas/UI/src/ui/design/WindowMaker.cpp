/*
 * Builds a tool window that offers the window factory's types, each with a live example, and
 * starts placing a new window of the chosen type. The type can be chosen in the combo box or by
 * clicking a list item; both routes set type_ and meet in UpdateItems, which brings the two views
 * into line. The design aid's selection supplies the parent, and the name field decides whether
 * Create is enabled. Create hands type, parent and name to the design of the target frame and
 * disables the inputs, and the aid's prompt-ended signal brings them back through OnPromptEnded.
 */
#include "ui/design/WindowMaker.h"

#include "ui/composite/SimpleEdit.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/HostWindowStyle.h"
#include "ui/core/WindowFactory.h"
#include "ui/design/Design.h"
#include "ui/design/DesignAid.h"

#include <algorithm>

namespace UI {

namespace {

constexpr uint32_t kInk = 0xFF000000u;

Text* Label(Frame* frame, Window* parent, const char* name, const String& text)
{
    return new Text(frame, parent, name, text, std::nullopt, 0, std::nullopt, kInk, std::nullopt, true);
}

} // namespace

// The row's height follows its example, which is cut to at most 100 by 25. An example of 300 by 60
// becomes 100 by 25 and gives a row of 35; one 12 high gives 22; without an example the row is 20
// high.
ExampleWindowItem::ExampleWindowItem(Frame* frame, Window* parent, const String& name, const String& typeName)
    : Window(frame, parent, name), typeName_(typeName)
{
    Canvas* canvas = frame->GetCanvas();
    // Without a canvas, or when the factory returns null, example_ stays null and the row shows
    // just the type name, so later uses of example_ have to test it.
    example_ = canvas != nullptr ? canvas->GetWindowFactory().Create(typeName, frame, this, "Example Window") : nullptr;
    int height = 20;
    if (example_ != nullptr) {
        example_->SetBounds(example_->GetBounds().left, example_->GetBounds().top, std::min(example_->Width(), 100),
                            std::min(example_->Height(), 25));
        height = std::max(example_->Height() + 10, 20);
    }
    SetBounds(0, 0, std::max(Width(), 1), height);
    Text* text = Label(frame, this, "Window Type Text", typeName);
    text->SetPosition(5, (height - text->Height()) / 2);
    // Called directly so that the example reaches the right edge without relying on SetBounds to
    // report a change.
    OnBoundsChanged();
}

ExampleWindowItem::~ExampleWindowItem() = default;

void ExampleWindowItem::SetHighlighted(bool on)
{
    highlighted_ = on;
    Invalidate();
}

void ExampleWindowItem::Draw(DrawContext& context)
{
    // The background goes down before the base class draws, otherwise it would cover what
    // Window::Draw paints.
    context.DrawRect(LocalBounds(), 1, highlighted_ ? 0xFFBBBBBBu : 0xFFFFFFFFu, 255);
    Window::Draw(context);
}

// Keeps the example 5 pixels from the right edge: in a row 300 wide, an example 100 wide starts at
// 195.
void ExampleWindowItem::OnBoundsChanged()
{
    if (example_ != nullptr)
        example_->SetPosition(Width() - example_->Width() - 5, 5);
}

bool ExampleWindowItem::OnMouseDown(const MouseEvent&)
{
    Clicked(this);
    return true;
}

// The order matters: the combo box, type_ and the item list have to be ready before UpdateItems,
// and the labels and inputs before the aid's signals are connected. The aid is used without a null
// check, so it must exist.
WindowMaker::WindowMaker(Frame* frame, DesignAid* aid) : Window(frame, nullptr, "WindowMaker"), aid_(aid)
{
    parentText_ = Label(frame, this, "Parent Text", "");
    parentText_->SetPosition(5, 12);
    combo_ = new ComboBox(frame, this, "Windows ComboBox", "Type: ", nullptr, kInk);
    combo_->SetBounds(49, 30, 180, 18);
    // Black on the light grey of the tool, the label as well as the chosen type.
    combo_->SetColor(kInk);
    if (Text* label = combo_->GetLabelWindow())
        label->SetColor(kInk);
    Canvas* canvas = frame->GetCanvas();
    const std::vector<String> types = canvas != nullptr ? canvas->GetWindowFactory().GetTypeNames()
                                                        : std::vector<String>();
    for (const String& type : types)
        combo_->AddItem(type);
    // The first registered type is the initial choice; with no types type_ stays empty.
    if (!types.empty())
        type_ = types.front();
    combo_->Chosen.connect([this] { OnTypeChosen(); });
    scroll_ = new ScrollView(frame, this, "Window Scroll View", ScrollView::kVerticalList, ScrollView::kNever,
                             ScrollView::kAsNeeded, nullptr, nullptr, kInk);
    for (const String& type : types) {
        auto* item = new ExampleWindowItem(frame, scroll_, String("Example Item ") + type, type);
        item->Clicked.connect([this](ExampleWindowItem* clicked) { OnItemClicked(clicked); });
        // The size is read before the push_back below, so the children get the indices 0, 1, 2 in
        // the order of the type names.
        scroll_->AddChild(items_.size(), item);
        items_.push_back(item);
    }
    UpdateItems();
    nameEdit_ = new SimpleEdit(frame, this, "Window Name Edit", "", false);
    nameEdit_->SetBounds(49, 50, 180, 18);
    nameEdit_->TextEdited.connect([this] { OnNameCommitted(); });
    Label(frame, this, "Name Text", "Name:")->SetPosition(9, 52);
    create_ = new SimplePushButton(frame, this, "Create Button", "Create", 0, "", false);
    create_->SetBounds(90, 80, 100, 20);
    // The name starts empty, so there is nothing to create until OnNameCommitted sees some text.
    create_->SetEnabled(false);
    create_->Clicked.connect([this] { Create(); });
    if (Native::HostWindow* host = frame->GetHostWindow()) {
        Native::HostWindowStyle style;
        // Left, right, top and bottom, with both ends included: 250 to 549 is 300 wide and 325 to
        // 474 is 150 high, the same as the minimum client size set below.
        const Rect client {250, 549, 325, 474};
        if (host->GetSettings())
            host->Open(0, 0, "Window Maker", client, false, false, style, false, true);
        else
            host->OpenAt(0, 0, "Window Maker", client, false, false, style, true);
        host->minClientWidth = 300;
        host->minClientHeight = 150;
        host->ApplySizeLimits();
    }
    frame->SetDesignExcluded(true);
    frame->SetPaintEnabled(true);
    frame->SetRootWindow(this);
    frame->SetBackground(kBackground, true);
    // The lambdas capture this, so the connections are scoped: they are cut when this window is
    // destroyed, and an aid that lives longer cannot call into it afterwards.
    connections_.emplace_back(aid_->SelectionChanged.connect([this] { OnSelectionChanged(); }));
    connections_.emplace_back(aid_->PromptEndedSignal.connect([this] { OnPromptEnded(); }));
    // The signal reports later changes, so the selection that already exists is read here once.
    OnSelectionChanged();
    // Has to follow OnSelectionChanged, which writes to the same label and would replace this
    // message.
    if (types.empty()) {
        parentText_->SetText("No window factory classes have been registered.");
        parentText_->SetToolTip("To create windows dynamically, you must register their classes with the window "
                                "factory.\nSee Canvas/UI/WindowFactoryRegistration for an example of how to do this.");
        nameEdit_->SetEnabled(false);
    }
    frame->SetTabOrder({combo_, nameEdit_, create_});
    OnBoundsChanged();
}

WindowMaker::~WindowMaker() = default;

// The list takes the space below the fixed controls, whose last row ends at 100. A client area of
// 300 by 150 gives it 280 by 35 and leaves 10 at the bottom. scroll_ is null until the constructor
// has made it.
void WindowMaker::OnBoundsChanged()
{
    if (scroll_ != nullptr)
        scroll_->SetBounds(10, 105, Width() - 20, Height() - 115);
}

// Exactly one selected window becomes the parent. With none or several, parent_ is null and Create
// falls back to the aid's design frame. The pointer is borrowed and is refreshed nowhere else, so
// every change of selection has to come through here.
void WindowMaker::OnSelectionChanged()
{
    const std::vector<Window*> selected = aid_->GetSelectedWindows();
    parent_ = nullptr;
    if (selected.size() == 1) {
        parent_ = selected.front();
        parentText_->SetText(String("Parent: %1").Arg(parent_->GetName()));
    } else if (selected.size() > 1) {
        parentText_->SetText("No parent (select one window to use it as a parent)");
    } else {
        parentText_->SetText("No parent (select a window to use it as a parent)");
    }
}

// Reverses what Create disabled, except for the button: the name is emptied here, so the button
// waits until a new one is typed.
void WindowMaker::OnPromptEnded()
{
    combo_->SetEnabled(true);
    nameEdit_->SetEnabled(true);
    nameEdit_->SetText("");
}

void WindowMaker::OnTypeChosen()
{
    if (const std::optional<unsigned> index = combo_->GetSelection()) {
        type_ = combo_->GetItem(*index);
        UpdateItems();
    }
}

void WindowMaker::OnItemClicked(ExampleWindowItem* item)
{
    type_ = item->GetTypeName();
    UpdateItems();
}

// Matches by type name, so it serves a choice from either side: a click moves the combo box, and a
// choice in the combo box scrolls to the item.
void WindowMaker::UpdateItems()
{
    int highlighted = 0;
    for (ExampleWindowItem* item : items_) {
        item->SetHighlighted(item->GetTypeName() == type_);
        if (item->IsHighlighted()) {
            ++highlighted;
            scroll_->EnsureChildVisible(item);
        }
    }
    // The combo box is moved when exactly one item matches. With no match, or with a type name
    // listed twice, its selection is left as it is.
    if (highlighted != 1)
        return;
    for (unsigned i = 0; i < combo_->GetItemCount(); ++i)
        if (combo_->GetItem(i) == type_)
            combo_->Select(i);
}

void WindowMaker::OnNameCommitted()
{
    create_->SetEnabled(!nameEdit_->GetText().IsEmpty());
}

// Creates no window itself but starts the placing in the design. The parent's own frame takes
// precedence over the aid's design frame; if there is neither, nothing starts and the inputs stay
// enabled.
void WindowMaker::Create()
{
    const String name = nameEdit_->GetText();
    Frame* frame = parent_ != nullptr ? parent_->GetFrame() : aid_->GetDesignFrame();
    if (frame == nullptr)
        return;
    frame->GetDesign().BeginPlaceNewWindow(type_, parent_, name);
    parentText_->SetText(String("Click to place the new %1 '%2'").Arg(type_).Arg(name));
    // The combo box and the name field stay off until OnPromptEnded.
    combo_->SetEnabled(false);
    nameEdit_->SetEnabled(false);
    create_->SetEnabled(false);
}

} // namespace UI
