#pragma once

#include "updater/UpdateEntry.h"

#include "ui/core/Window.h"

#include <memory>

namespace Updater {
class UpdaterThread;
}

namespace UI {

class Hyperlink;
class ScrollView;
class Text;

// One row of the update list: the product, its installed and available versions, and an
// "Update" link to the download page, kept eight pixels inside the row's right edge.
class ProgramItem : public Window {
public:
    static constexpr int kHeight = 30;

    ProgramItem(Frame* frame, Window* parent, const String& name, const Updater::UpdateEntry& entry);
    ~ProgramItem() override;

    void OnBoundsChanged() override;

    Hyperlink* GetLink() const { return link_; }

private:
    Text* product_ = nullptr;
    Text* installed_ = nullptr;
    Text* available_ = nullptr;
    Hyperlink* link_ = nullptr;
    String downloadUrl_;
};

// The scrolling list of available updates on a pale grey field.
class UpdatesPanel : public Window {
public:
    static constexpr uint32_t kFill = 0xFFE6E6E6u;
    static constexpr uint32_t kBorder = 0xFF8F8F8Fu;

    UpdatesPanel(Frame* frame, Window* parent, const String& name);
    ~UpdatesPanel() override;

    // One row per entry of a check that answers; nothing for one that does not.
    void Fill(Updater::UpdaterThread& check);
    void AddItem(const Updater::UpdateEntry& entry);

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;

    ScrollView* GetScrollView() const { return scrollView_; }

private:
    ScrollView* scrollView_ = nullptr;
};

} // namespace UI
