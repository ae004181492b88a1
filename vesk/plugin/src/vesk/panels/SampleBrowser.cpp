/*
 * Shows a folder tree beside a file list and passes the chosen sample file on to the controller.
 * Picking a folder re-roots the list; selecting a file previews it if previews are on, and
 * activating it loads it into a pool, while a drag is handed to the root view. The two kinds share
 * this code and differ in artwork, geometry and root folder. The constructor records the sizes the
 * layout gives, and OnBoundsChanged shares out later growth from them.
 */
#include "vesk/panels/SampleBrowser.h"

#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/pools/Sample.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/StretchableBitmap.h"
#include "ui/controls/StretchableBits.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"

#include "kvbase/util/io/Path.h"

namespace UI {

namespace {

constexpr uint32_t kText = 0xFFFFFFFFu, kSelectedText = 0xFFE8A900u, kFill = 0xFF1E3133u, kOutline = 0;

std::shared_ptr<DIBits> Image(const char* name)
{
    return GetImageResource(String(name));
}

// Both sides' look: plain white rows, the selection in the accent on a dark fill, no border and
// the bold list font.
VeskFileExplorerView* MakeExplorer(Frame* frame, Window* parent, const char* name, VeskFileExplorerView::Images images)
{
    auto* explorer = new VeskFileExplorerView(frame, parent, String(name), 0, String("SampleFolderExplorer"), 0,
                                              std::move(images));
    explorer->SetColors(kText, kSelectedText, kFill, kFill, kOutline);
    explorer->SetBorderWidth(0);
    using Font = FileExplorerView::TextFont;
    explorer->SetFonts(Font::kNormalBold, Font::kNormalBold, Font::kNormalBold);
    return explorer;
}

} // namespace

SampleBrowser::SampleBrowser(Frame* frame, Window* parent, const String& name, VeskController* controller, Kind kind)
    : Window(frame, parent, name), controller_(controller), kind_(kind)
{
    const bool samples = kind == Kind::Samples;
    background_ = std::make_unique<StretchableBits>(String("UI/png/Skin/Preset/generic_page_background.png"),
                                                    samples ? 200 : 288, 10, 10, 10);
    folderTitle_ = new StretchableBitmap(
        frame, this, String(samples ? "Folder Label" : "Category Label"),
        String("UI/png/Skin/Preset/") + (samples ? "folder_title.png" : "category_title.png"), 100, 0, 0, 0);
    fileTitle_ = new StretchableBitmap(
        frame, this, String(samples ? "Sample Label" : "Osc Label"),
        String("UI/png/Skin/Preset/") + (samples ? "sample_title.png" : "oscwav_title.png"), 60, 0, 0, 0);
    // The images in the views' order: triangles closed, closed lit, open, open lit, then the
    // folder icons plain and lit.
    folders_ = MakeExplorer(
        frame, this, "Folder FileExplorer",
        {Image("UI/png/Skin/Preset/disc-triangle_closed.png"),
         Image("UI/png/Skin/Preset/disc-triangle_closed_blue.png"), Image("UI/png/Skin/Preset/disc-triangle_open.png"),
         Image("UI/png/Skin/Preset/disc-triangle_open_blue.png"), Image("UI/png/FileExplorer_Folder_Unselected.png"),
         Image("UI/png/FileExplorer_Folder_Selected.png")});
    // The folder tree: visible folders only, three levels below the root.
    folders_->GetModel().options.hideHiddenFiles = true;
    folders_->GetModel().options.foldersOnly = true;
    folders_->GetModel().maximumDepth = 3;
    // files_ is created just below. The handler reads the member when it runs, so no folder may be
    // selected before then.
    folders_->FolderSelected.connect([this](const String& folder, bool) { files_->SetRootFolder(folder); });
    files_ = MakeExplorer(
        frame, this, "Sample FileExplorer",
        {Image("UI/png/FileExplorer_ArrowRight_Unselected.png"), Image("UI/png/FileExplorer_ArrowRight_Selected.png"),
         Image("UI/png/FileExplorer_ArrowDown_Unselected.png"), Image("UI/png/FileExplorer_ArrowDown_Selected.png"),
         Image("UI/png/FileExplorer_Folder_Unselected.png"), Image("UI/png/FileExplorer_Folder_Selected.png")});
    // The file list: the chosen folder's own sample files.
    files_->GetModel().options.noSubFolders = true;
    // The qualified name calls the base class's own SetFileIcons, even where the derived class has
    // one of its own.
    files_->FileExplorerView::SetFileIcons(Image("UI/png/Skin/Preset/Files/sampleicon_selected.png"),
                                           Image("UI/png/Skin/Preset/Files/sampleicon_unselected.png"));
    files_->SetFileIcons(Image("UI/png/Skin/Misc/BrowserIcon_AudioFile_Selected.png"),
                         Image("UI/png/Skin/Misc/BrowserIcon_AudioFile_Unselected.png"));
    files_->GetModel().SetFilters({String(".aif"), String(".aiff"), String(".wav"), String(".vess")});
    files_->SetDragEnabled(true);
    files_->FileSelected.connect([this](const String& path, bool) { OnFileSelected(path); });
    files_->activated.connect([this](const String& path) { OnFileActivated(path); });
    files_->dragMoved.connect([this](const Point& point) { OnDragMoved(point); });
    files_->dropped.connect([this](const Point& point, const String& path) { OnDragDropped(point, path); });
    // The shipped geometry; the layout may move it.
    folderTitle_->SetBounds(10, 8, samples ? 131 : 113, 13);
    fileTitle_->SetBounds(samples ? 150 : 130, 8, samples ? 140 : 161, 13);
    folders_->SetBounds(10, 24, samples ? 131 : 111, 142);
    files_->SetBounds(samples ? 150 : 129, 24, samples ? 140 : 153, 142);
    SetLayoutName(String(samples ? "Layout_SampleBrowser" : "Layout_OscBrowser"));
    LoadOwnLayout();
    // Growth is measured from the page size the layout was made for, whatever size the page
    // was given while it was built.
    const auto size = [](const Window* w) { return Size {w->Width(), w->Height()}; };
    // The braces fill the fields by position, so this order has to follow the declaration of
    // FirstLayout. Until first_ is set, OnBoundsChanged returns early, which keeps it off children
    // still being built.
    first_ = FirstLayout {{kPageWidth, kPageHeight},   size(folders_),   size(files_),
                          size(folderTitle_),          size(fileTitle_), files_->GetBounds().left,
                          fileTitle_->GetBounds().left};
    OnBoundsChanged();
    RefreshRoots();
    // A preview must not play on from a hidden page. PresetView also raises this signal when it is
    // itself shown or hidden.
    visibilityChanged.connect([this](bool visible) {
        if (!visible)
            controller_->StopPreview();
    });
}

SampleBrowser::~SampleBrowser() = default;

// Empty when there is no preset controller; RefreshRoots then leaves the current folders alone.
String SampleBrowser::RootFolder() const
{
    const std::shared_ptr<PresetController> presets = controller_->GetPresetController();
    if (!presets)
        return String();
    return kind_ == Kind::Samples ? presets->GetSamplesFolder() : presets->GetLibrarySubPath();
}

void SampleBrowser::RefreshRoots()
{
    const String root = RootFolder();
    if (root.IsEmpty())
        return;
    folders_->SetRootFolder(Util::Path::ToNativeFolder(root));
    // The oscillator list starts with the files lying directly in the root. For samples only the
    // tree is re-rooted here, and the list follows the folder picked in it.
    if (kind_ == Kind::Oscillators)
        files_->SetRootFolder(Util::Path::ToNativeFolder(root));
}

void SampleBrowser::SetPreviewEnabled(bool enabled)
{
    if (enabled == previewEnabled_)
        return;
    previewEnabled_ = enabled;
    if (!enabled) {
        controller_->StopPreview();
        return;
    }
    // Switching previews on plays the file already selected, so the user need not select it again.
    if (const std::optional<String> selected = files_->GetSelectedNode())
        PreviewFile(*selected);
}

void SampleBrowser::SetDragEnabled(bool enabled)
{
    // The flag is kept here as well because OnDragMoved and OnDragDropped test it, so a drag
    // already under way when dragging is disabled has no effect.
    dragEnabled_ = enabled;
    files_->SetDragEnabled(enabled);
}

// The running preview is stopped first, so choosing a file that cannot be read leaves silence and
// not the previous sample. The file is loaded at the synth's own sample rate, which is why nothing
// plays without an element.
void SampleBrowser::PreviewFile(const String& path)
{
    controller_->StopPreview();
    const std::shared_ptr<DSP::Vesk::VeskElement> element = controller_->GetVeskElement();
    if (!element)
        return;
    const float rate = element->GetSampleRate();
    // An unreadable file is not previewed, and nothing is said.
    const std::shared_ptr<DSP::Vesk::Sample> sample = DSP::Vesk::Sample::SampleFromFile(path, rate, rate, 4.0);
    if (sample && sample->IsValid())
        controller_->PreviewSample(sample);
}

void SampleBrowser::OnFileSelected(const String& path)
{
    if (previewEnabled_)
        PreviewFile(path);
}

void SampleBrowser::OnFileActivated(const String& path)
{
    // A browser fixed to one pool loads there; otherwise the pool selected at the moment of
    // activation is used. SampleLoaded is emitted after the request without looking at its
    // outcome.
    const uint32_t pool = fixed_ ? pool_ : controller_->GetSelectedPool();
    controller_->LoadPoolSampleFile(Util::Path::Normalize(path), pool);
    SampleLoaded();
}

void SampleBrowser::OnDragMoved(const Point& point)
{
    VeskViewBase* view = controller_->GetView();
    if (!dragEnabled_ || view == nullptr)
        return;
    // The browser may lie in the undocked preset window's frame, the root view in the editor's.
    Point at = point;
    // Between two frames the point goes through screen coordinates. With this frame at 500, 300
    // and the target at 100, 200, the point 10, 20 becomes 410, 120. Within one frame it is passed
    // on unchanged.
    if (Frame* target = view->GetViewFrame(); target != nullptr && target != GetFrame()) {
        const Point from = GetFrame()->GetScreenOrigin();
        const Point to = target->GetScreenOrigin();
        at = {point.x + from.x - to.x, point.y + from.y - to.y};
    }
    view->ShowSampleDropTarget(at);
}

// Only the path is handed over, not the point, so the root view settles where the file goes.
void SampleBrowser::OnDragDropped(const Point&, const String& path)
{
    if (VeskViewBase* view = controller_->GetView(); dragEnabled_ && view != nullptr)
        view->DropSampleFiles({path});
}

void SampleBrowser::Draw(DrawContext& context)
{
    // Drawn before the base class so that the page's background lies underneath. The rectangle
    // lists left, right, top, bottom with inclusive ends: an image of 303 by 176 gives 0, 302, 0,
    // 175.
    if (const std::shared_ptr<DIBits>& image = background_->GetImage())
        context.DrawImage(*image, {0, image->Width() - 1, 0, image->Height() - 1}, {0, 0}, GetEffectiveAlpha());
    Window::Draw(context);
}

void SampleBrowser::OnBoundsChanged()
{
    // A page without any size is skipped, as its negative growth would squeeze the children.
    if (!first_ || (Width() == 0 && Height() == 0))
        return;
    background_->SetSize(Width(), Height());
    // Each column takes half of the added width and all of the added height. A page 40 wider and
    // 30 taller gives 20 and 30: the sample list moves from 150 to 170 and widens from 140 to 160,
    // while the tree widens from 131 to 151, so the gap stays the same. An odd pixel is left over
    // at the right.
    const int dW = (Width() - first_->own.width) / 2;
    const int dH = Height() - first_->own.height;
    const auto place = [](Window* w, int left, int width, int height) {
        w->SetBounds(left, w->GetBounds().top, width, height);
    };
    // Titles grow in width along with their columns but keep their height; the tops stay where the
    // layout put them.
    place(folderTitle_, folderTitle_->GetBounds().left, first_->folderTitle.width + dW, first_->folderTitle.height);
    place(fileTitle_, first_->fileTitleLeft + dW, first_->fileTitle.width + dW, first_->fileTitle.height);
    place(folders_, folders_->GetBounds().left, first_->folders.width + dW, first_->folders.height + dH);
    place(files_, first_->filesLeft + dW, first_->files.width + dW, first_->files.height + dH);
}

} // namespace UI
