/*
 * Shows the entries of a finished check as rows in a scroll view. Fill fetches the entries and
 * hands each to AddItem, which builds a row and appends it. A row makes its texts and link from
 * the entry, then loads its layout, while its bounds handler corrects the link's place.
 */
#include "updater/windows/UpdatesPanel.h"

#include "updater/UpdaterThread.h"
#include "updater/VersionsList.h"

#include "ui/composite/Hyperlink.h"
#include "ui/controls/Borders.h"
#include "ui/controls/ScrollView.h"
#include "ui/controls/Text.h"
#include "ui/core/DrawContext.h"

namespace UI {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
// Index into the table InstallUpdaterFonts fills; a change of order there changes the link's look.
constexpr unsigned kLinkFont = 8; // 13 points, underlined

Text* MakeText(Frame* frame, Window* parent, const char* name, const String& text)
{
    return new Text(frame, parent, String(name), text, std::nullopt, Window::kLayoutNameOnly, std::nullopt, kBlack,
                    std::nullopt, false);
}

} // namespace

ProgramItem::ProgramItem(Frame* frame, Window* parent, const String& name, const Updater::UpdateEntry& entry)
    : Window(frame, parent, name), downloadUrl_(entry.downloadUrl)
{
    product_ = MakeText(frame, this, "Product Name Text", entry.productName);
    installed_ = MakeText(frame, this, "Installed Version Text", entry.installedVersion);
    available_ = MakeText(frame, this, "Available Version Text", entry.availableVersion);
    // The address comes from the server: only a plain web address is opened.
    const String target = Updater::IsOpenableLink(downloadUrl_) ? downloadUrl_ : String("");
    // With an address that may not be opened the link still appears, but with an empty target.
    link_ = new Hyperlink(frame, this, String("Update Link"), String("Update"), target, String(), kLinkFont);
    SetLayoutName(String("ProgramItem"));
    LoadOwnLayout();
}

ProgramItem::~ProgramItem() = default;

void ProgramItem::OnBoundsChanged()
{
    if (link_ == nullptr)
        return;
    const Rect link = link_->GetBounds();
    const int last = Width() - 1;
    // Moves the link only when its right edge is outside the last few pixels. In a 400-wide row an
    // edge from 391 to 400 stays; otherwise a 50-wide link goes to x = 400 - 8 - 50 + 1 = 343.
    if (link.right > last + 1 || link.right < last - 8)
        link_->SetPosition(Width() - 8 - link.Width() + 1, link.top);
}

UpdatesPanel::UpdatesPanel(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    scrollView_ = new ScrollView(frame, this, String("Updates ScrollView"), ScrollView::kVerticalList,
                                 ScrollView::kAsNeeded, ScrollView::kAsNeeded, nullptr, nullptr);
    // The list sits sunk into the window: a shadow falling from its top edge.
    scrollView_->GetBorder().SetStyle(Borders::kShadowFromTop);
    scrollView_->SetBorderColor(kBorder);
    scrollView_->SetLayoutMode(kLayoutHidden);
    OnBoundsChanged();
}

UpdatesPanel::~UpdatesPanel() = default;

// Adds to the rows already there and clears none, so a second call would list the updates twice.
void UpdatesPanel::Fill(Updater::UpdaterThread& check)
{
    std::vector<std::shared_ptr<Updater::UpdateEntry>> updates;
    if (!check.GetUpdates(updates))
        return;
    for (const auto& entry : updates)
        AddItem(*entry);
}

void UpdatesPanel::AddItem(const Updater::UpdateEntry& entry)
{
    auto* item = new ProgramItem(GetFrame(), scrollView_, String("Program Item: %1").Arg(entry.productName), entry);
    item->SetBounds(0, 0, scrollView_->Width(), ProgramItem::kHeight);
    // The current count as index appends the row, which keeps the order of the check's entries.
    scrollView_->AddChild(scrollView_->GetEntries().size(), item);
}

void UpdatesPanel::Draw(DrawContext& context)
{
    // The field goes down first, so that what the base class draws lies on top of it.
    context.DrawRect(LocalBounds(), 1, kFill, GetEffectiveAlpha());
    Window::Draw(context);
}

void UpdatesPanel::OnBoundsChanged()
{
    // The scroll view keeps a size set with SetSize against SetBounds.
    if (scrollView_ != nullptr) {
        scrollView_->SetPosition(0, 0);
        scrollView_->SetSize(Width(), Height());
    }
}

} // namespace UI
