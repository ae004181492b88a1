/*
 * Builds a table of rows, one small window each, in which serialization, automation order, name
 * and preset category can be changed. The current values live in the controls' own texts and
 * selections, while each Row keeps the starting values they are compared with. A change to a name
 * or serialization may make the row join or leave automation, which renumbers the other rows; then
 * the row is recoloured and counted and the side list is rebuilt. Slots and methods address rows
 * by index into rows_, which is filled only during construction. Export reads the same controls
 * into ParamSettingsRow lines.
 */
#include "devtools/ParamPanel.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/Element.h"
#include "dsp/element/ElementParamAttributes.h"
#include "dsp/element/ElementParamMap.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Path.h"
#include "plugincore/preset/ParamSetImpl.h"
#include "plugincore/preset/PresetDSPSetInterface.h"
#include "plugincore/preset/PresetMetadataBase.h"
#include "ui/composite/ListBox.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/DrawContext.h"
#include "ui/core/FileDialogs.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/InlineEdit.h"
#include "ui/core/MessageBox.h"

#include <algorithm>
#include <filesystem>
#include <variant>

namespace UI {

namespace {

constexpr uint32_t kInk = 0xFF000000u;
// The position in this array is the serialization value itself. SerializationIndex turns a button
// caption back into that value, so the captions must stay distinct and in this order.
constexpr const char* kSerializations[] = {"Session", "Config File", "None"};
const String kEmptyCategory("< empty >");

// Position and size whatever size the window's constructor fixed.
void Place(Window* window, int x, int y, int width, int height)
{
    window->SetPosition(x, y);
    window->SetSize(width, height);
}

String TextOf(const MultiText* text)
{
    return text->GetProperty<String>("Text").ValueOr(String());
}

// A whole decimal number and nothing else.
std::optional<unsigned> NumberOf(const String& text)
{
    // Nine digits at most keeps the sum below from overflowing: 999999999 also fits the int that
    // OrderText casts to.
    if (text.IsEmpty() || text.Length() > 9)
        return std::nullopt;
    unsigned value = 0;
    for (unsigned i = 0; i < text.Length(); ++i) {
        const char c = text.CStr()[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

MultiText* NewText(Frame* frame, Window* parent, const String& name, const String& text, int x, int width,
                   uint32_t color = kInk)
{
    auto* label = new MultiText(frame, parent, name, text, std::nullopt, true, Justification::kLeft, 0, color, false);
    Place(label, x, 0, width, 20);
    return label;
}

// Brings the metadata's result into the optional that CategoryIndex takes; a result without a
// value becomes nullopt.
std::optional<String> Opt(const checked_value<String>& value)
{
    return value ? std::optional<String>(*value) : std::nullopt;
}

// No order becomes an empty text, which NumberOf reads back as no order, so the text alone can
// hold the state.
String OrderText(std::optional<unsigned> order)
{
    return order ? String::Number(static_cast<int>(*order)) : String();
}

} // namespace

// Null arguments are tolerated: without elements there are no rows, without an automatable set no
// row starts with an order, and without metadata the only category offered is the empty one. The
// settings pointer is kept and read again at each export, so the store must outlive the panel's
// use.
ParamPanel::ParamPanel(Frame* frame, Window* parent, DSP::DSPSetBase* elements, DSP::ParamSetImpl* automatable,
                       Util::ConfigFile* settings)
    : Window(frame, parent, "Param Panel"), elements_(elements), automatable_(automatable), settings_(settings)
{
    scroll_ = new ScrollView(frame, this, "ParamPanel ScrollView", ScrollView::kVerticalList, ScrollView::kNever,
                             ScrollView::kAsNeeded);
    list_ = new ListBox(frame, this, "Automatable Params ListBox");
    reset_ = new SimplePushButton(frame, this, "Reset PushButton", "Reset", 0, "", false);
    reset_->SetSize(100, 20);
    connections_.emplace_back(reset_->Clicked.connect([this] { ResetAll(); }));
    export_ = new SimplePushButton(frame, this, "Export File PushButton", "Export to File...", 0, "", false);
    export_->SetSize(100, 20);
    connections_.emplace_back(export_->Clicked.connect([this] { ExportToFile(); }));
    differenceText_ = new Text(frame, this, "Difference Count Text", "", std::nullopt, 0, std::nullopt, kChanged,
                               std::nullopt, true);

    Preset::PresetDSPSetInterface* presets = elements_ != nullptr ? elements_->GetPresetInterface() : nullptr;
    const Preset::PresetMetadataBase* metadata = presets != nullptr ? presets->GetMetadata() : nullptr;
    if (metadata != nullptr)
        for (const String& category : metadata->GetCategories()) {
            categoryIndex_[category] = static_cast<unsigned>(categories_.size());
            categories_.push_back(category);
        }
    // The index just past the real categories stands for no category. With three categories they
    // are 0 to 2 and this is 3, which is where NewRow puts the "< empty >" label. It must be set
    // before the first CategoryIndex call.
    noneCategory_ = static_cast<unsigned>(categories_.size());

    if (elements_ != nullptr) {
        for (const auto& [elementName, element] : elements_->GetElements()) {
            if (!element)
                continue;
            for (const auto& [id, param] : element->GetParamMap()) {
                const char* type = std::holds_alternative<DSP::ElementParam<float>>(param)  ? "Float"
                                   : std::holds_alternative<DSP::ElementParam<bool>>(param) ? "Bool"
                                                                                            : "Enum";
                // Only parameters with persistence 0 have their category looked up below; the
                // others start with the empty one.
                const int32_t persistence = element->GetParamInfo(id).persistence;
                std::optional<unsigned> order;
                String name;
                if (const auto entry = automatable_ != nullptr ? automatable_->FindParam(elementName, id)
                                                               : std::nullopt) {
                    // Orders count from 1 in the sequence of this walk over elements and
                    // parameters. The entry's own index serves only to fetch the display name.
                    order = ++automationCount_;
                    name = automatable_->GetEntries()[*entry].displayName;
                }
                std::optional<unsigned> category = noneCategory_;
                if (persistence == 0 && metadata != nullptr)
                    category = CategoryIndex(Opt(metadata->GetParamCategory(elementName, id)));
                AddParamRow(elementName, id, type, persistence, order, name, category);
            }
            // Either a current or a cached size is enough, so an element whose extra bytes are
            // empty now but cached still gets its row.
            if (element->GetExtraBytesSize() != 0 || element->GetCachedExtraBytesSize() != 0)
                AddExtraBytesRow(elementName, metadata != nullptr
                                                  ? CategoryIndex(Opt(metadata->GetElementCategory(elementName)))
                                                  : std::optional<unsigned>(noneCategory_));
        }
    }
    // NewRow leaves the combo boxes without a selection; this call gives them one and sets the
    // first colours, visibility and difference count. The list is built afterwards because it
    // reads the rows' texts.
    ResetAll();
    RebuildAutomatableList();
    SetBounds(GetBounds().left, GetBounds().top, 690, 510);
    // Called directly so that the controls are placed whether or not SetBounds reports a change.
    OnBoundsChanged();
}

// The connections are the last member and so are destroyed first, which cuts the slots that
// capture this before rows_ and the other members are gone.
ParamPanel::~ParamPanel() = default;

// A missing name and one that the metadata's category list lacks both give the empty category, so
// the result always holds a value.
std::optional<unsigned> ParamPanel::CategoryIndex(const std::optional<String>& name) const
{
    if (!name)
        return noneCategory_;
    const auto found = categoryIndex_.find(*name);
    return found != categoryIndex_.end() ? found->second : noneCategory_;
}

// Makes the parts that both kinds of row share, but does not add the row to rows_. The names and
// the captured index come from the present size of rows_, so the caller must push the row before
// making another.
ParamPanel::Row ParamPanel::NewRow(const String& windowName, const String& element, const char* type,
                                   std::optional<unsigned> category)
{
    const int n = static_cast<int>(rows_.size());
    Row row;
    row.window = new Window(GetFrame(), scroll_, windowName.Arg(String::Number(n)));
    Place(row.window, 0, 0, 680, 35);
    row.elementId = NewText(GetFrame(), row.window, String("Param %1 Element ID Text").ArgInt(n), element, 0, 105);
    row.type = NewText(GetFrame(), row.window, String("Param %1 Type Text").ArgInt(n), type, 220, 65);
    row.category = new SimpleComboBox(GetFrame(), row.window, String("Param %1 Preset Category ComboBox").ArgInt(n), "",
                                      nullptr);
    Place(row.category, 570, 0, 105, 18);
    std::vector<String> items = categories_;
    items.push_back(kEmptyCategory);
    row.category->SetItemLabels(items);
    row.initialCategory = category;
    // The slot captures the index and not a pointer to the row, since rows_ moves its elements as
    // it grows.
    const size_t index = rows_.size();
    connections_.emplace_back(row.category->Chosen.connect([this, index] { OnCategoryChanged(index); }));
    return row;
}

// Adds the cells that only parameter rows have. NewRow has not changed rows_, so n and index match
// the ones it used for the same row.
void ParamPanel::AddParamRow(const String& element, const String& id, const char* type, int32_t persistence,
                             std::optional<unsigned> order, const String& name, std::optional<unsigned> category)
{
    Row row = NewRow("Param %1 Window", element, type, category);
    const int n = static_cast<int>(rows_.size());
    const size_t index = rows_.size();
    Frame* frame = GetFrame();
    // A persistence outside 0 to 2 is shown as "None", which also keeps the index inside
    // kSerializations.
    row.initialSerialization = persistence >= 0 && persistence <= 2 ? persistence : 2;
    row.initialOrder = order;
    row.initialName = name;
    row.paramId = NewText(frame, row.window, String("Param %1 Param ID Text").ArgInt(n), id, 110, 105);
    row.serialization = new SimplePushButton(frame, row.window, String("Param %1 Serialization Type Button").ArgInt(n),
                                             kSerializations[row.initialSerialization], 0, "", false);
    Place(row.serialization, 290, 0, 60, 20);
    row.serialization->rightClickEnabled = true;
    row.order = NewText(frame, row.window, String("Param %1 Automation Order Text").ArgInt(n), OrderText(order), 390,
                        30);
    row.name = NewText(frame, row.window, String("Param %1 Automation Name Text").ArgInt(n), name, 430, 130);
    // Takes the same place as the name. UpdateRowDifference shows it only while serialization is
    // "Session" and the name is empty.
    row.noAutomation = NewText(frame, row.window, String("Param %1 No Automation Text").ArgInt(n),
                               "< not automatable >", 430, 130, kNoCategory);
    connections_.emplace_back(
        row.serialization->Clicked.connect([this, index] { OnSerializationClicked(index, true); }));
    // Right and Alt clicks step backwards through the serializations, a plain click forwards.
    connections_.emplace_back(
        row.serialization->RightClicked.connect([this, index] { OnSerializationClicked(index, false); }));
    connections_.emplace_back(
        row.serialization->AltClicked.connect([this, index] { OnSerializationClicked(index, false); }));
    connections_.emplace_back(row.order->clicked.connect([this, index] { OnOrderClicked(index); }));
    connections_.emplace_back(row.name->clicked.connect([this, index] { OnNameClicked(index); }));
    scroll_->AddChild(rows_.size(), row.window);
    rows_.push_back(row);
}

// The parameter ID, serialization, order and name pointers stay null in such a row, so code must
// test extraBytes before using them. SerializationIndex and OrderOf accept the null pointers
// themselves.
void ParamPanel::AddExtraBytesRow(const String& element, std::optional<unsigned> category)
{
    Row row = NewRow("ExtraBytes %1 Window", element, "ExtraBytes", category);
    row.extraBytes = true;
    scroll_->AddChild(rows_.size(), row.window);
    rows_.push_back(row);
}

// A row without the button counts as 0, "Session", and a caption that matches none of the three as
// 2, "None".
int32_t ParamPanel::SerializationIndex(const Row& row)
{
    if (row.serialization == nullptr)
        return 0;
    const String caption = row.serialization->GetCaptionText();
    for (int32_t i = 0; i < 3; ++i)
        if (caption == kSerializations[i])
            return i;
    return 2;
}

// Extra-bytes rows, empty texts and texts that are not plain numbers all give no order, so loops
// over rows_ can skip them with one test.
std::optional<unsigned> ParamPanel::OrderOf(const Row& row)
{
    return row.order != nullptr ? NumberOf(TextOf(row.order)) : std::nullopt;
}

void ParamPanel::Draw(DrawContext& context)
{
    context.DrawRect(LocalBounds(), 1, kBackground, GetEffectiveAlpha());
    Canvas* canvas = GetCanvas();
    if (const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetDefaultFont(DefaultFont::kUnicode)
                                                             : nullptr) {
        // Each header stands 5 to the right of its cell's x in the row window, because the scroll
        // view is placed at x 5: the parameter ID cell at 110 has its header at 115. The last one
        // heads the list at 700. Moving a column means changing both places.
        const std::pair<int, const char*> headers[] = {{5, "Element ID"},
                                                       {115, "Param ID"},
                                                       {225, "Type"},
                                                       {295, "Serialization"},
                                                       {395, "Order"},
                                                       {435, "Automation Name"},
                                                       {575, "Preset Category"},
                                                       {700, "Automatable Params"}};
        for (const auto& [x, text] : headers)
            context.DrawText(font.get(), {x, 5}, String(text), kInk, 255);
    }
    const int W = Width();
    const int H = Height();
    // The rectangles are given as left, right, top, bottom with both ends included, so equal
    // values make a line one pixel thick. The bottom line at H - 40 meets the end of the scroll
    // view, which starts at 30 and is H - 70 high.
    context.DrawRect({0, W - 1, 25, 25}, 1, kInk, 255);
    context.DrawRect({290, 290, 26, H - 40}, 1, kInk, 255);
    context.DrawRect({0, W - 1, H - 40, H - 40}, 1, kInk, 255);
    // Comes last so that what the base class draws lies over the background and lines.
    Window::Draw(context);
}

void ParamPanel::OnBoundsChanged()
{
    // This text is the last control the constructor makes, so once it is set the others used here
    // exist too.
    if (differenceText_ == nullptr)
        return;
    const int W = Width();
    const int H = Height();
    Place(scroll_, 5, 30, 690, H - 70);
    // A panel narrower than 700 leaves no room for the list, and the width is held at 0 instead of
    // going negative.
    Place(list_, 700, 30, std::max(W - 700, 0), H - 70);
    reset_->SetPosition(10, H - 10 - reset_->Height());
    // The right edge is an included pixel, hence the + 1 before the gap: a reset button 100 wide
    // at 10 ends at 109, and export starts at 130.
    export_->SetPosition(reset_->GetBounds().right + 1 + 20, H - 10 - export_->Height());
    differenceText_->SetPosition(export_->GetBounds().right + 1 + 30, H - 15 - differenceText_->Height());
}

// A parameter is automatable when its serialization is "Session" and it has a name. The order text
// plays no part, so callers can ask this before an order has been given or taken away. The index
// is not checked.
bool ParamPanel::IsRowAutomatable(size_t row) const
{
    const Row& r = rows_[row];
    return !r.extraBytes && SerializationIndex(r) == 0 && !TextOf(r.name).IsEmpty();
}

// Appends the row after the last order. It must be a parameter row that has no order yet; colours
// and list are left to ApplyAutomationChange.
void ParamPanel::AddToAutomation(size_t row)
{
    ++automationCount_;
    rows_[row].order->SetText(OrderText(automationCount_));
}

// Takes the row's order away and closes the gap. Removing order 2 from 1, 2, 3, 4 turns 3 into 2
// and 4 into 3. A row without an order changes nothing.
void ParamPanel::RemoveFromAutomation(size_t row)
{
    const std::optional<unsigned> k = OrderOf(rows_[row]);
    if (automationCount_ == 0 || !k)
        return;
    --automationCount_;
    rows_[row].order->SetText("");
    for (size_t i = 0; i < rows_.size(); ++i) {
        const std::optional<unsigned> order = i != row ? OrderOf(rows_[i]) : std::nullopt;
        if (order && *order > *k) {
            rows_[i].order->SetText(OrderText(*order - 1));
            // The shifted rows now differ from, or match again, their starting order, so each
            // needs a new comparison. The removed row itself is left to the caller.
            UpdateRowDifference(i);
        }
    }
}

// Shifts the orders between the old and new place by one so that they stay unique. Among 1, 2, 3,
// 4, moving 4 to 2 makes 2 into 3 and 3 into 4; moving 1 to 3 makes 2 into 1 and 3 into 2. The new
// order is not checked here, so the caller must keep it from 1 to automationCount_.
void ParamPanel::MoveAutomationOrder(size_t row, unsigned order)
{
    const std::optional<unsigned> old = OrderOf(rows_[row]);
    if (!old)
        return;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const std::optional<unsigned> at = i != row ? OrderOf(rows_[i]) : std::nullopt;
        if (!at)
            continue;
        if (order < *old && *at >= order && *at <= *old - 1)
            rows_[i].order->SetText(OrderText(*at + 1));
        else if (order >= *old && *at >= *old + 1 && *at <= order)
            rows_[i].order->SetText(OrderText(*at - 1));
        else
            continue;
        UpdateRowDifference(i);
    }
    rows_[row].order->SetText(OrderText(order));
    UpdateRowDifference(row);
}

// Edits the text in place and returns true when the edit was accepted. An editText function, if
// set, replaces the inline editor entirely.
bool ParamPanel::RunEdit(size_t row, bool order, String& text)
{
    if (editText)
        return editText(row, order, text);
    MultiText* target = order ? rows_[row].order : rows_[row].name;
    const int width = order ? 40 : 200;
    const Point at = target->GetAbsolutePosition();
    // Here x is the left edge of an editor centred on the cell and y the cell's middle. For the
    // order cell, 30 wide and 20 high, with an editor 40 wide, that is 5 left of the cell and 10
    // below its top.
    const Point centre {at.x + target->Width() / 2 - width / 2, at.y + target->Height() / 2};
    return Native::RunFrameTextEdit(*GetFrame(), centre, text, width, {}, 0, 0, Native::InlineEditVariant::Platform);
}

void ParamPanel::OnOrderClicked(size_t row)
{
    // Only a row that already has an order can be moved; a row gets one through its name and
    // serialization.
    if (row >= rows_.size() || !OrderOf(rows_[row]))
        return;
    String text = TextOf(rows_[row].order);
    if (!RunEdit(row, true, text))
        return;
    const std::optional<unsigned> v = NumberOf(text);
    if (!v)
        return;
    // Orders start at 1, so 0 becomes 1, and a number beyond the last order means the last: 12
    // among 5 automatable rows becomes 5.
    const unsigned order = *v == 0 ? 1 : std::min(*v, automationCount_);
    MoveAutomationOrder(row, order);
    RebuildAutomatableList();
}

// Takes the automatable state from before the edit and compares it with the state now. Only a
// crossing changes orders; a row that stays automatable, for instance when renamed, keeps its
// number.
void ParamPanel::ApplyAutomationChange(size_t row, bool before)
{
    const bool after = IsRowAutomatable(row);
    if (before && !after)
        RemoveFromAutomation(row);
    else if (!before && after)
        AddToAutomation(row);
    UpdateRowDifference(row);
    RebuildAutomatableList();
}

void ParamPanel::OnNameClicked(size_t row)
{
    if (row >= rows_.size() || rows_[row].extraBytes)
        return;
    String text = TextOf(rows_[row].name);
    if (!RunEdit(row, false, text))
        return;
    // Must be read before the new text is set, or the change could not be seen. Clearing the name
    // of an automatable row takes it out of automation; a first name on a "Session" row appends
    // it.
    const bool before = IsRowAutomatable(row);
    rows_[row].name->SetText(text);
    ApplyAutomationChange(row, before);
}

void ParamPanel::OnSerializationClicked(size_t row, bool forward)
{
    if (row >= rows_.size() || rows_[row].extraBytes)
        return;
    const bool before = IsRowAutomatable(row);
    const int32_t i = SerializationIndex(rows_[row]);
    // Adding 2 modulo 3 steps back without going negative: 0 goes to 2. The name text survives the
    // step, so a named row returning to "Session" is automatable again but comes last: order 2 of
    // 5 comes back as 5.
    rows_[row].serialization->SetProperty<String>("Caption Text", kSerializations[forward ? (i + 1) % 3 : (i + 2) % 3]);
    ApplyAutomationChange(row, before);
}

// Sorts the automatable rows by their order, since rows_ keeps the element sequence. A number that
// no automatable row holds is skipped.
void ParamPanel::RebuildAutomatableList()
{
    list_->Clear();
    std::map<unsigned, String> byOrder;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (IsRowAutomatable(i))
            if (const std::optional<unsigned> order = OrderOf(rows_[i]))
                byOrder[*order] = TextOf(rows_[i].name);
    for (unsigned k = 1; k <= automationCount_; ++k)
        if (const auto found = byOrder.find(k); found != byOrder.end())
            list_->InsertItem(String("%1  %2").ArgInt(static_cast<int>(k)).Arg(found->second));
}

// Compares the row's controls with its starting values, and from that sets its colours, its
// visible cells and its share of the count. It must run after each change to a row's controls.
void ParamPanel::UpdateRowDifference(size_t row)
{
    Row& r = rows_[row];
    const std::optional<unsigned> chosen = r.category->GetSelection();
    const bool sameCategory = chosen == r.initialCategory;
    r.category->SetBorderColor(sameCategory ? kUnchangedButton : kChanged);
    r.category->SetColor(!chosen || *chosen == noneCategory_ ? kNoCategory : 0xFFFFFFFFu);
    // Has to return here, since the cells used below are null in an extra-bytes row.
    if (r.extraBytes) {
        r.difference = sameCategory ? 0 : 1;
        UpdateDifferenceCount();
        return;
    }
    const int32_t i = SerializationIndex(r);
    const String name = TextOf(r.name);
    // An order counts only together with a name.
    const std::optional<unsigned> order = name.IsEmpty() ? std::nullopt : OrderOf(r);
    const bool serializationDiffers = i != r.initialSerialization;
    const bool nameDiffers = name != r.initialName;
    const bool orderDiffers = order != r.initialOrder;
    r.serialization->SetProperty<unsigned>("Fill Color", serializationDiffers ? kChanged : kUnchangedButton);
    r.name->SetColor(nameDiffers ? kChanged : kInk);
    r.order->SetColor(orderDiffers ? kChanged : kInk);
    for (Window* w : std::initializer_list<Window*> {r.name, r.order, r.category})
        i == 0 ? w->Show() : w->Hide();
    i == 0 && name.IsEmpty() ? r.noAutomation->Show() : r.noAutomation->Hide();
    // Outside "Session" the name, order and category are hidden, and their differences do not
    // count. A row switched from "Session" to "Config File" therefore counts 1, however its name
    // was edited before; a "Session" row can count up to 3 while its serialization is unchanged.
    r.difference = (serializationDiffers ? 1 : 0) +
                   (i == 0 ? int(nameDiffers) + int(orderDiffers) + int(!sameCategory) : 0);
    UpdateDifferenceCount();
}

// Sums the stored row differences afresh, so only the changed row needs comparing. Zero gives an
// empty text, 1 "1 difference" and 3 "3 differences".
void ParamPanel::UpdateDifferenceCount()
{
    int32_t total = 0;
    for (const Row& row : rows_)
        total += row.difference;
    differenceText_->SetText(total == 0 ? String()
                                        : String("%1 difference%2").ArgInt(total).Arg(String(total == 1 ? "" : "s")));
}

void ParamPanel::ResetAll()
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        if (!row.extraBytes) {
            row.serialization->SetProperty<String>("Caption Text", kSerializations[row.initialSerialization]);
            row.order->SetText(OrderText(row.initialOrder));
            row.name->SetText(row.initialName);
        }
        row.category->Select(row.initialCategory);
        // Comes after the row's controls are set, because the comparison reads them.
        UpdateRowDifference(i);
    }
}

// Reads what the controls hold at the moment of the call, with one line per row in the order of
// rows_.
std::vector<ParamSettingsRow> ParamPanel::GetSettingsRows() const
{
    std::vector<ParamSettingsRow> out;
    for (const Row& row : rows_) {
        ParamSettingsRow line;
        line.elementId = TextOf(row.elementId);
        line.type = TextOf(row.type);
        const std::optional<unsigned> chosen = row.category->GetSelection();
        // The "< empty >" choice has the index just past the last category, so it is exported as
        // an empty text, like no selection.
        const String category = chosen && *chosen < categories_.size() ? categories_[*chosen] : String();
        if (row.extraBytes) {
            line.category = category;
        } else {
            line.paramId = TextOf(row.paramId);
            line.serialization = SerializationIndex(row);
            // The name and category controls may still hold values outside "Session", but those
            // are left out of the export. Without a name the order is left out too.
            if (line.serialization == 0) {
                line.name = TextOf(row.name);
                line.category = category;
            }
            if (!line.name.IsEmpty())
                line.order = TextOf(row.order);
        }
        out.push_back(line);
    }
    return out;
}

// Asks for a path, adds the suffix, asks again before replacing a file, then writes. Having no
// presenter, an empty path or a refused overwrite ends it silently; a failed write is reported.
void ParamPanel::ExportToFile()
{
    // Without a presenter of its own the panel asks through its canvas's, the one the editor's
    // other file dialogs use, looked up now because the editor may have replaced it.
    Canvas* canvas = GetFrame() != nullptr ? GetFrame()->GetCanvas() : nullptr;
    Native::FileDialogPresenter* presenter = presenter_ != nullptr ? presenter_
                                             : canvas != nullptr   ? canvas->GetFileDialogPresenter()
                                                                   : nullptr;
    if (presenter == nullptr)
        return;
    Native::FileDialogRequest request;
    if (settings_ != nullptr)
        request.startFolder = Util::Path::AsFolder(settings_->GetString("LastFolder", String()));
    request.title = "Select an output file";
    request.filterDescriptions = String("*%1").Arg(String(".paramsettings"));
    request.filterPatterns = request.filterDescriptions;
    request.owner = GetFrame()->GetNativeWindow();
    const String chosen = Native::ShowFileDialog(request, *presenter);
    if (chosen.IsEmpty())
        return;
    // The suffix is added before the existence test, so the question concerns the file that will
    // really be written.
    const String path = WithParamSettingsSuffix(chosen);
    const std::filesystem::path file(std::string(path.CStr(), path.Length()));
    // With an error code the test does not throw; if it fails it answers false, and the write goes
    // ahead without a question.
    std::error_code ignored;
    if (std::filesystem::exists(file, ignored)) {
        const String name(file.filename().string().c_str());
        const bool yes = confirmOverwrite
                             ? confirmOverwrite(name)
                             : Native::AskYesNo(GetFrame()->GetNativeWindow(), "Confirm Overwrite",
                                                String("The file %1 already exists, are you sure you want to "
                                                       "overwrite it?")
                                                    .Arg(name),
                                                true, false, 3);
        if (!yes)
            return;
    }
    if (WriteWholeFile(path, MakeParamSettingsText(GetSettingsRows())))
        return;
    const String message = String("Could not write %1").Arg(path);
    if (showMessage)
        showMessage(message);
    else
        Native::ShowMessageBox(GetFrame()->GetNativeWindow(), "Export to File", message, false, 2);
}

} // namespace UI
