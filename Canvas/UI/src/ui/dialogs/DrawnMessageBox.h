#pragma once

#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"
#include "ui/platform/DialogShell.h"

#include <functional>
#include <memory>
#include <vector>

namespace UI {
class Canvas;
class MultiText;
class SimplePushButton;
} // namespace UI

namespace UI::Native {

// A message box drawn by the toolkit: the text on as many lines as it takes above a row of push
// buttons (OK; OK and Cancel; Yes and No). Enter chooses the default button, Escape and the window
// manager's close answer as the second button (or OK alone) would, false.
class MessageBoxWindow : public Window, public DialogWindow {
public:
    static constexpr int kWidth = 380;
    MessageBoxWindow(Frame* frame, const MessageBoxRequest& request);
    ~MessageBoxWindow() override;

    bool OnKeyDown(int key, unsigned modifiers, int repeat) override;
    void OnCancel() override { answer_ = false; }

    // True for OK or Yes.
    bool GetAnswer() const { return answer_; }
    const std::vector<SimplePushButton*>& GetButtons() const { return buttons_; }
    MultiText* GetText() const { return text_; }
    int GetHeight() const { return height_; }

private:
    void Choose(bool answer);

    std::vector<SimplePushButton*> buttons_;
    MultiText* text_ = nullptr;
    size_t default_ = 0;
    bool answer_ = false;
    int height_ = 0;
};

// Shows message boxes as drawn dialogs over the dialog shell, centred on their owner, and echoes
// each box and its answer to standard error, so that a run without a screen still tells.
class DrawnMessageBoxPresenter {
public:
    explicit DrawnMessageBoxPresenter(Canvas* canvas) : canvas_(canvas) {}
    bool Present(const MessageBoxRequest& request);
    // Called once the box is up, with its window and shell.
    std::function<void(MessageBoxWindow&, Dialog::Shell&)> onShown;

private:
    Canvas* canvas_;
};

// Makes drawn boxes the toolkit's message boxes from now on.
void InstallDrawnMessageBoxes(Canvas* canvas);

// Drawn boxes over the canvas for as long as it lives, unless a presenter was already there (the
// host's or a test's is kept); the one it installed goes with it, and only that one.
class ScopedDrawnMessageBoxes {
public:
    explicit ScopedDrawnMessageBoxes(Canvas* canvas);
    ~ScopedDrawnMessageBoxes();
    ScopedDrawnMessageBoxes(const ScopedDrawnMessageBoxes&) = delete;
    ScopedDrawnMessageBoxes& operator=(const ScopedDrawnMessageBoxes&) = delete;

    bool IsInstalled() const { return presenter_ != nullptr; }

private:
    std::shared_ptr<DrawnMessageBoxPresenter> presenter_;
};

} // namespace UI::Native
