#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace UI {

class StretchableBits;
class StretchableBitmap;
class VeskController;

// One side of a sample browser page: a folder tree or a file list under a root, with its
// selection, activation and drag signals. The product's file explorer view fills this in; until
// it does, a plain window keeps the settings and the tests raise the signals.
class SampleExplorer : public Window {
public:
    SampleExplorer(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name) {}

    boost::signals2::signal<void(const String&)> FolderSelected;
    boost::signals2::signal<void(const String&)> FileSelected;
    boost::signals2::signal<void(const String&)> FileActivated;
    boost::signals2::signal<void(const Point&)> DragMoved;
    boost::signals2::signal<void(const Point&, const String&)> DragReleased;

    virtual void SetRoot(const String& folder) { root_ = folder; }
    const String& GetRoot() const { return root_; }
    virtual void SetExtensions(const std::vector<String>& extensions) { extensions_ = extensions; }
    const std::vector<String>& GetExtensions() const { return extensions_; }
    virtual void SetDragEnabled(bool enabled) { dragEnabled_ = enabled; }
    bool IsDragEnabled() const { return dragEnabled_; }
    virtual std::optional<String> GetSelectedFile() const { return selected_; }
    void SetSelectedFile(const std::optional<String>& file) { selected_ = file; }

private:
    String root_;
    std::vector<String> extensions_;
    std::optional<String> selected_;
    bool dragEnabled_ = false;
};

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

    SampleExplorer* GetFolderExplorer() const { return folders_; }
    SampleExplorer* GetFileExplorer() const { return files_; }

private:
    String RootFolder() const;

    VeskController* controller_;
    Kind kind_;
    SampleExplorer* folders_;
    SampleExplorer* files_;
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
