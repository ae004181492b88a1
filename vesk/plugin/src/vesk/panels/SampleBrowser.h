#pragma once

#include "ui/core/Window.h"
#include "vesk/widgets/VeskFileExplorerView.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace UI {

class StretchableBits;
class StretchableBitmap;
class VeskController;

// The samples page ("Samples" folder of the library) or, as the oscillator browser, the
// oscillator waves page (the library's sub-oscillator folder): folders on the left, their sample
// files on the right; a selected file is previewed while previewing is on, an activated one goes
// into a pool. UI thread only.
class SampleBrowser : public Window {
public:
    enum class Kind { Samples, Oscillators };
    // The page size the layout places the children for.
    static constexpr int kPageWidth = 303, kPageHeight = 176;

    SampleBrowser(Frame* frame, Window* parent, const String& name, VeskController* controller,
                  Kind kind = Kind::Samples);
    ~SampleBrowser() override;

    boost::signals2::signal<void()> SampleLoaded;

    void SetPool(uint32_t pool, bool fixed)
    {
        pool_ = pool;
        fixed_ = fixed;
    }
    void SetPreviewEnabled(bool enabled);
    bool IsPreviewEnabled() const { return previewEnabled_; }
    void SetDragEnabled(bool enabled);
    void RefreshRoots();
    void PreviewFile(const String& path);
    void OnFileSelected(const String& path);
    void OnFileActivated(const String& path);
    // Drags of the file list, handed to the root view while dragging is on.
    void OnDragMoved(const Point& point);
    void OnDragDropped(const Point& point, const String& path);

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;

    VeskFileExplorerView* GetFolderExplorer() const { return folders_; }
    VeskFileExplorerView* GetFileExplorer() const { return files_; }

private:
    String RootFolder() const;

    VeskController* controller_;
    Kind kind_;
    VeskFileExplorerView* folders_;
    VeskFileExplorerView* files_;
    StretchableBitmap* folderTitle_;
    StretchableBitmap* fileTitle_;
    std::unique_ptr<StretchableBits> background_;
    bool previewEnabled_ = false;
    bool dragEnabled_ = true;
    uint32_t pool_ = 0;
    bool fixed_ = false;
    struct FirstLayout {
        Size own, folders, files, folderTitle, fileTitle;
        int filesLeft = 0, fileTitleLeft = 0;
    };
    std::optional<FirstLayout> first_;
};

} // namespace UI
