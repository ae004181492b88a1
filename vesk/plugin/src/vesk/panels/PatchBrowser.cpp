/*
 * Lists patch categories beside the patches of the selected one, loads the patch picked, and runs
 * the export, import and remove dialogs. Both columns mirror the preset controller: a category
 * choice goes through OnCategorySelected to the controller and refills the right column, a patch
 * choice goes through OnItemSelected and asks for a load. Refresh rebuilds the rows, while
 * SyncSelection keeps the category rows and moves the selection. Sizes and positions derive from a
 * base geometry recorded at the end of construction; until it exists a resize places nothing.
 */
#include "vesk/panels/PatchBrowser.h"

#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"

#include "vesk/widgets/VeskProperScrollBar.h"

#include "ui/controls/Bitmap.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/StretchableBitmap.h"
#include "ui/controls/StretchableBits.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/FileDialogs.h"
#include "ui/core/Frame.h"
#include "ui/core/MessageBox.h"

#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ui/core/Canvas.h"

namespace UI {

namespace {

// Where an import starts without a library: the user's home folder.
String HomeFolder()
{
    // An unset and an empty HOME are treated alike: both give the root folder.
    const char* home = std::getenv("HOME");
    return Util::Path::AsFolder(String(home != nullptr && *home != 0 ? home : "/"));
}

constexpr unsigned kListFont = 10;
constexpr uint32_t kUnselectedText = 0xFF838383u;

// The shared look of both columns: the list font, grey texts, no hover highlight and the preset
// browser's scroll bar.
void StyleColumn(MultiListBoxColumn& column, uint32_t selectedText, uint32_t selectedFill)
{
    column.SetFontIndex(kListFont);
    column.SetProperty<unsigned>("Unselected Text Color", kUnselectedText);
    column.SetProperty<unsigned>("Selected Text Color", selectedText);
    column.SetProperty<unsigned>("Selected Item Color", selectedFill);
    column.SetHoverHighlightOff(true);
    // The skin applies to one scroll bar class only; a bar of another class, or none, is left as
    // it is.
    if (auto* bar = dynamic_cast<VeskProperScrollBar*>(column.GetScrollView()->GetVerticalBar()))
        bar->ApplySkin(true);
}

} // namespace

PatchBrowser::PatchBrowser(Frame* frame, Window* parent, const String& name, VeskController* controller)
    : Window(frame, parent, name), controller_(controller)
{
    genericBackground_ = std::make_unique<StretchableBits>(String("UI/png/Skin/Preset/generic_page_background.png"),
                                                           100, 10, 10, 10);
    simpleBackground_ = std::make_unique<StretchableBits>(String("UI/png/Skin/Preset/simplepresetpage_background.png"),
                                                          100, 10, 10, 10);
    list_ = new VeskMultiListBox(frame, this, String("Preset List Box"));
    categories_ = list_->AddColumn(String("Preset Categories"));
    items_ = list_->AddColumn(String("Preset Items"));
    // The accent serves twice: as the text colour of the selected category, whose row gets a fill
    // of 0, and as the fill behind the black text of the selected patch.
    const uint32_t accent = GetPaletteColor(String("VeskAccentColor")).value_or(0xFFE8A900u);
    StyleColumn(*categories_, accent, 0);
    categories_->SetElideWidth(kCategoryElideWidth);
    StyleColumn(*items_, 0xFF000000u, accent);
    // The keyboard cursor of the patch list goes when the categories take the keys.
    items_->confirmSelection = true;
    categoryLabel_ = new StretchableBitmap(frame, this, String("Category Label"),
                                           String("UI/png/Skin/Preset/category_title.png"), 100, 0, 0, 0);
    patchLabel_ = new StretchableBitmap(frame, this, String("Patch Label"),
                                        String("UI/png/Skin/Preset/patch_title.png"), 60, 0, 0, 0);
    // Connected before PopulateCategories runs below, because the selection made there has to
    // reach OnCategorySelected to fill the patch column.
    categories_->RowSelected.connect([this](size_t row) { OnCategorySelected(unsigned(row)); });
    // The patch list is the list box's choosing column: a click there loads, the controller's
    // answer then marks the row.
    items_->RowSelected.connect([this](size_t row) { OnItemSelected(unsigned(row)); });
    // The shipped geometry; the layout may move it.
    categoryLabel_->SetBounds(14, 8, 108, 13);
    patchLabel_->SetBounds(129, 8, 161, 13);
    list_->SetBounds(14, 21, 276, 145);
    categories_->SetBounds(0, 0, 108, 145);
    items_->SetBounds(115, 0, 161, 145);
    SetLayoutName(String("Layout_PatchBrowser"));
    LoadOwnLayout();
    // Growth is measured from the page size the layout was made for, whatever size the page
    // was given while it was built.
    RecordBase();
    // The base is known from here on, so this call does the first real placing and sets arrowLeft_
    // before the rows and their arrows are made.
    OnBoundsChanged();
    PopulateCategories();
}

PatchBrowser::~PatchBrowser() = default;

// May return 0, when the frame has no native window and there is no view to ask.
Native::NativeWindow PatchBrowser::Owner() const
{
    // The window the browser lies in, the floating one when undocked: its boxes come up over it.
    if (const Native::NativeWindow own = GetFrame()->GetNativeWindow())
        return own;
    return controller_ && controller_->GetView() ? controller_->GetView()->GetOwnerWindow() : 0;
}

void PatchBrowser::Tell(const char* caption, const char* text, int icon) const
{
    Native::ShowMessageBox(Owner(), String(caption), String(text), false, icon);
}

bool PatchBrowser::Ask(const char* caption, const String& text) const
{
    return Native::AskYesNo(Owner(), String(caption), text, false, false, 0);
}

void PatchBrowser::Draw(DrawContext& context)
{
    // Both backgrounds are kept at the page size by OnBoundsChanged, so a switch of mode needs no
    // resizing. The source rectangle's far edges are inclusive, hence the minus one.
    const StretchableBits& background = simpleMode_ ? *simpleBackground_ : *genericBackground_;
    if (const std::shared_ptr<DIBits>& image = background.GetImage())
        context.DrawImage(*image, {0, image->Width() - 1, 0, image->Height() - 1}, {0, 0}, GetEffectiveAlpha());
    Window::Draw(context);
}

// Pairs the children's present sizes with the fixed page size, so it has to run after the layout
// is loaded and before OnBoundsChanged stretches anything. Recording again on an enlarged page
// would store grown sizes as the base, and the next resize would add the growth a second time.
void PatchBrowser::RecordBase()
{
    const auto size = [](const Window* w) { return Size {w->Width(), w->Height()}; };
    base_ = BaseGeometry {
        {kPageWidth, kPageHeight}, size(list_),       size(categories_),        size(items_),
        size(categoryLabel_),      size(patchLabel_), items_->GetBounds().left, patchLabel_->GetBounds().left};
}

// Computes each size from the recorded base plus the growth of the page, never from the current
// size, so repeated resizes do not add up. Tops, and the left edges of the list, the categories
// and their label, do not depend on the growth and are read back from the current bounds.
void PatchBrowser::OnBoundsChanged()
{
    if (!base_ || (Width() == 0 && Height() == 0))
        return;
    genericBackground_->SetSize(Width(), Height());
    simpleBackground_->SetSize(Width(), Height());
    // With the bounds set in the constructor, a page 403 wide has 100 extra, 50 for each column:
    // the list becomes 376 wide, the categories 158, and the items start at 165 with a width of
    // 211, which ends at 376 again. With an odd extra the halves lose one pixel, which stays free
    // at the right of the list.
    const int extraW = Width() - base_->own.width;
    const int half = extraW / 2;
    const int extraH = Height() - base_->own.height;
    const auto place = [](Window* w, int left, int width, int height) {
        w->SetBounds(left, w->GetBounds().top, width, height);
    };
    place(categoryLabel_, categoryLabel_->GetBounds().left, base_->categoryLabel.width + half,
          base_->categoryLabel.height);
    place(patchLabel_, base_->patchLabelLeft + half, base_->patchLabel.width + half, base_->patchLabel.height);
    place(list_, list_->GetBounds().left, base_->list.width + extraW, base_->list.height + extraH);
    place(categories_, categories_->GetBounds().left, base_->categories.width + half,
          base_->categories.height + extraH);
    place(items_, base_->itemsLeft + half, base_->items.width + half, base_->items.height + extraH);
    // The cells follow the column width. The property is unsigned, so a page much narrower than
    // the base must not pass a negative number, which would wrap to a huge width.
    categories_->SetProperty<unsigned>("Cell Width", unsigned(std::max(0, base_->categories.width + half)));
    items_->SetProperty<unsigned>("Cell Width", unsigned(std::max(0, base_->items.width + half)));
    // The arrow sits near the right edge of the category column and moves with it: 50 pixels of
    // column growth put it at 87 + 50 = 137.
    arrowLeft_ = kSelectorArrowBaseLeft + half;
    PlaceSelectorArrows();
}

// Shows the arrow of the selected category and hides the others, finding each by its child name.
// It has to run after each change of selection and after new rows are made, since those start with
// a hidden arrow.
void PatchBrowser::PlaceSelectorArrows()
{
    const std::optional<size_t> selected = categories_->GetSelection();
    for (size_t i = 0; i < categories_->GetRowCount(); ++i) {
        Window* arrow = categories_->GetRow(i)->GetChild(String(kSelectorArrow));
        if (arrow == nullptr)
            continue;
        // With no selection the optional compares unequal to each index, so all arrows are hidden.
        const bool shown = selected == i;
        if (shown)
            arrow->Show();
        else
            arrow->Hide();
        if (shown && base_)
            arrow->SetPosition(arrowLeft_, arrow->GetBounds().top);
    }
}

// Rows and controller indices can disagree for a while, so the index is checked against the
// column's current row count before it is used.
void PatchBrowser::Mirror(size_t column, std::optional<unsigned> row, bool notify)
{
    if (row && *row < list_->GetRowCount(column))
        list_->SelectRow(column, *row, notify);
    else
        list_->ClearSelection(column);
}

// Rebuilds the left column from the controller, giving each row its own hidden arrow. Without a
// controller the column is left empty.
void PatchBrowser::PopulateCategories()
{
    list_->ClearColumn(0);
    const std::shared_ptr<PresetController> presets = controller_->GetPresetController();
    if (!presets)
        return;
    for (const String& name : presets->GetCategories()) {
        list_->AddRow(0, name);
        MultiListBoxItem* row = categories_->GetRow(categories_->GetRowCount() - 1);
        // The arrow is a child of its row, and PlaceSelectorArrows looks it up there by this name,
        // so both places must use the same constant.
        auto* arrow = new Bitmap(GetFrame(), row, String(kSelectorArrow),
                                 String("UI/png/Skin/ModAssignControl/category_selector_arrow.png"), {0, 0},
                                 kLayoutNameOnly);
        // Centred vertically in the row; the left position is provisional until the row is
        // selected and PlaceSelectorArrows moves the arrow to arrowLeft_.
        arrow->SetPosition(kSelectorArrowLeft, (row->Height() - arrow->Height()) / 2);
        arrow->Hide();
    }
    // The selection is made with notification on, which leads through OnCategorySelected to the
    // arrows and the patch list. The row count is tested because an empty column has nothing to
    // select.
    const checked_value<uint32_t> selected = presets->GetSelectedCategoryIndex();
    if (categories_->GetRowCount() != 0 && selected)
        list_->SelectRow(0, *selected, true);
}

// Lists the patches of the given category and marks the controller's selected one if it belongs
// there. An empty category leaves the column empty.
void PatchBrowser::PopulateItems(std::optional<unsigned> category)
{
    list_->ClearColumn(1);
    const std::shared_ptr<PresetController> presets = controller_->GetPresetController();
    if (!presets || !category)
        return;
    std::vector<String> names;
    presets->ListCategoryPresets(names, *category);
    const checked_value<uint32_t> selectedCategory = presets->GetSelectedCategoryIndex();
    const checked_value<uint32_t> selectedPreset = presets->GetSelectedPresetIndex();
    // The category shown may differ from the one the selected patch is in. Only when both are the
    // same is a row marked; otherwise a patch that merely shares the name would look selected.
    const bool same = selectedCategory && *selectedCategory == *category && selectedPreset;
    const String selectedName = same ? presets->GetSelectedPresetName() : String();
    for (size_t i = 0; i < names.size(); ++i) {
        list_->AddRow(1, names[i]);
        // Selected without notification: the row only shows what the controller already has, and a
        // notification would lead to OnItemSelected and load the patch again.
        if (same && names[i] == selectedName)
            list_->SelectRow(1, i, false);
    }
}

void PatchBrowser::OnCategorySelected(std::optional<unsigned> selection)
{
    PlaceSelectorArrows();
    const std::shared_ptr<PresetController> presets = controller_->GetPresetController();
    // The controller is told first, because PopulateItems asks it for its selected category and
    // preset when it decides which row to mark.
    if (presets)
        presets->SelectCategory(selection ? checked_value<uint32_t>(*selection) : checked_value<uint32_t>());
    PopulateItems(selection);
}

void PatchBrowser::OnItemSelected(std::optional<unsigned> selection)
{
    const std::shared_ptr<PresetController> presets = controller_->GetPresetController();
    if (!presets || !selection)
        return;
    // The category comes from the column on screen, since the row number has a meaning only within
    // the list that is shown there.
    const std::optional<size_t> selectedCategory = categories_->GetSelection();
    const std::optional<unsigned> category = selectedCategory ? std::optional<unsigned>(unsigned(*selectedCategory))
                                                              : std::nullopt;
    // The browsed category is set before the load is asked for. A failed load is reported to the
    // user, and this method changes no row itself.
    presets->BrowseCategory(category ? checked_value<uint32_t>(*category) : checked_value<uint32_t>());
    if (!presets->SelectByIndices(category ? checked_value<uint32_t>(*category) : checked_value<uint32_t>(),
                                  checked_value<uint32_t>(*selection)))
        Tell("Preset Error", "The selected patch could not be loaded.", 1);
}

// Rebuilds the rows and then marks the controller's selection. To be used when the library's
// contents may have changed, as after an import or a removal.
void PatchBrowser::Refresh()
{
    PopulateCategories();
    const std::shared_ptr<PresetController> presets = controller_->GetPresetController();
    const checked_value<uint32_t> category = presets ? presets->GetSelectedCategoryIndex() : checked_value<uint32_t>();
    const checked_value<uint32_t> preset = presets ? presets->GetSelectedPresetIndex() : checked_value<uint32_t>();
    // Without notification, as filling the categories above has already reported a selected
    // category; a second report would fill the patch list again.
    Mirror(0, category ? std::optional<unsigned>(*category) : std::nullopt, false);
    Mirror(1, preset ? std::optional<unsigned>(*preset) : std::nullopt, false);
    PlaceSelectorArrows();
}

// Follows a selection made elsewhere without rebuilding the categories, so the category rows must
// still match the controller's list.
void PatchBrowser::SyncSelection()
{
    const std::shared_ptr<PresetController> presets = controller_->GetPresetController();
    const checked_value<uint32_t> category = presets ? presets->GetSelectedCategoryIndex() : checked_value<uint32_t>();
    const checked_value<uint32_t> preset = presets ? presets->GetSelectedPresetIndex() : checked_value<uint32_t>();
    // The order matters: the notification for the category refills the patch column, which would
    // wipe a patch row marked before it.
    Mirror(0, category ? std::optional<unsigned>(*category) : std::nullopt, true);
    Mirror(1, preset ? std::optional<unsigned>(*preset) : std::nullopt, false);
    PlaceSelectorArrows();
}

// Asks for a target, completes its extension, confirms an overwrite and then hands the path to the
// controller. Cancelling the dialog or declining the question ends it without a message.
void PatchBrowser::ExportPatch()
{
    const std::shared_ptr<PresetController> presets = controller_->GetPresetController();
    Native::FileDialogPresenter* presenter = controller_->GetFileDialogPresenter();
    if (!presets || !presenter)
        return;
    Native::FileDialogRequest request;
    request.title = String("Export Location");
    request.filterDescriptions = String("Vesk Patches (*.vesk)");
    request.filterPatterns = String("*.vesk");
    request.startFolder = presets->GetPatchesFolder();
    request.owner = Owner();
    String path = Native::ShowFileDialog(request, *presenter);
    if (path.IsEmpty())
        return;
    // Completed before the existence test, so the question concerns the path really written: a
    // typed name "Lead" is tested as "Lead.vesk".
    if (!Util::Path::ToNative(path).EndsWith(String(".vesk"), false))
        path = Util::Path::Normalize(path + ".vesk");
    const String native = Util::Path::ToNative(path);
    // A folder of that name counts as existing too, not just a file.
    if (Util::File::Exists(native) || Util::Dir::Exists(native)) {
        const String question = String("Are you sure you want to overwrite the existing preset named '%1'?")
                                    .Arg(Util::Path::GetBaseName(native));
        if (!Ask("Confirm overwrite", question))
            return;
    }
    if (!presets->ExportPatch(path))
        Tell("Export Failed", "The patch could not be exported.", 1);
}

void PatchBrowser::ImportPatch()
{
    const std::shared_ptr<PresetController> presets = controller_->GetPresetController();
    Native::FileDialogPresenter* presenter = controller_->GetFileDialogPresenter();
    if (!presets || !presenter)
        return;
    Native::FileDialogRequest request;
    const String patches = presets->GetPatchesFolder();
    // A library without a folder starts the dialog in the home folder instead of passing an empty
    // path.
    request.startFolder = patches.IsEmpty() ? HomeFolder() : Util::Path::ToNativeFolder(patches);
    // The import title is the one text of these dialogs that the editor's translations carry.
    request.title = GetCanvas() ? GetCanvas()->GetTranslator().Translate(String("Import Preset"))
                                : String("Import Preset");
    request.filterDescriptions = String("Vesk Patches (*.veskpatch)");
    request.filterPatterns = String("*.veskpatch");
    request.owner = Owner();
    const String chosen = Native::RunFileDialog(request, *presenter);
    if (chosen.IsEmpty())
        return;
    // The chosen file itself: its folder's first content file may be another patch.
    if (!presets->ImportPatch(Util::Path::Normalize(chosen)))
        Tell("Import error", "The preset import failed. Check to see if a preset with the same name already exists.",
             2);
    // Runs after a failed import as well, so the columns show the controller's state either way.
    Refresh();
}

// Removes the controller's selected preset once the user agrees, refreshes the columns and reports
// a follow-up load that failed.
void PatchBrowser::RemoveSelectedPatch()
{
    const std::shared_ptr<PresetController> presets = controller_->GetPresetController();
    if (!presets || !Ask("Confirm Remove", String("Are you sure you wish to remove the selected patch?")))
        return;
    // Filled in by DeleteSelectedPreset: whether the preset that takes the removed one's place was
    // loaded.
    bool loadedNext = false;
    const bool removed = presets->DeleteSelectedPreset(loadedNext);
    if (!removed)
        Tell("Remove Failed", "The selected patch could not be removed.", 1);
    Refresh();
    // Tested after Refresh, so the selection is that of the new list. When nothing is selected any
    // more there was no next preset, and the message would be wrong.
    if (items_->GetSelection() && removed && !loadedNext)
        Tell("Preset Error", "The next preset in the list could not be loaded.", 1);
}

} // namespace UI
