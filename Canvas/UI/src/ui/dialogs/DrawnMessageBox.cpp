/*
 * Draws modal message boxes with the toolkit's own controls and installs them as the platform's
 * message box presenter. For each request the presenter builds a frame with a message window, runs
 * it in a dialog shell and returns the window's answer once the modal loop ends. A button or Enter
 * goes through Choose, which stores the answer and then signals the shell to close. Installation
 * is either lasting or bound to the life of a scoped object, which removes its own presenter and
 * no other.
 */
#include "ui/dialogs/DrawnMessageBox.h"

#include "platform/window/Messages.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/VirtualKeys.h"

#include <algorithm>
#include <iostream>
#include <memory>

namespace UI::Native {

namespace {

constexpr int kMargin = 12;
constexpr int kLineHeight = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
// A line longer than this wraps; the text's font averages about 6 pixels a character.
constexpr size_t kCharactersPerLine = (MessageBoxWindow::kWidth - 2 * kMargin) / 6;

// Estimates wrapped lines with 59 characters to a line, (380 - 24) / 6. A line of 58 characters
// counts as 1, one of 59 already as 2, and one of 120 as 3. The result is at least 1, so an empty
// text still gets a line's height.
int LineCount(const String& text)
{
    std::vector<String> lines;
    text.Split('\n', lines);
    int count = 0;
    for (const String& line : lines)
        count += 1 + static_cast<int>(line.Length() / kCharactersPerLine);
    return std::max(count, 1);
}

String Narrow(const std::u16string& text)
{
    return String::FromWide(text.c_str());
}

} // namespace

// Sizes the box in two passes: the estimate gives the text control bounds to wrap in, then the
// wrapped lines may raise the height but never lower it. One line of 16 makes a box of 12 + 16 +
// 12 + 24 + 12 = 76.
MessageBoxWindow::MessageBoxWindow(Frame* frame, const MessageBoxRequest& request)
    : Window(frame, nullptr, "Message Box")
{
    const String text = Narrow(request.text);
    int textHeight = LineCount(text) * kLineHeight;
    SetBounds(0, 0, kWidth, kMargin + textHeight + kMargin + kButtonHeight + kMargin);
    text_ = new MultiText(frame, this, "Message Box Text", text, std::nullopt, false, Justification::kLeft, 0,
                          0xFFE6E6E6u, false);
    text_->SetBounds(kMargin, kMargin, kWidth - 2 * kMargin, textHeight);
    // The estimate counts characters; the box grows to the lines the text's font really wraps to.
    for (const auto& line : text_->GetLines())
        textHeight = std::max(textHeight, line->GetBounds().bottom + 1);
    text_->SetSize(kWidth - 2 * kMargin, textHeight);
    height_ = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
    SetSize(kWidth, height_);
    // Each caption carries the answer it gives. The true answer comes first in every set, and
    // OnKeyDown relies on that.
    std::vector<std::pair<const char*, bool>> captions;
    switch (request.buttons) {
    case MessageBoxRequest::Buttons::Ok:
        captions = {{"OK", true}};
        break;
    case MessageBoxRequest::Buttons::OkCancel:
        captions = {{"OK", true}, {"Cancel", false}};
        break;
    case MessageBoxRequest::Buttons::YesNo:
        captions = {{"Yes", true}, {"No", false}};
        break;
    }
    // A request for the second button as default is ignored when OK stands alone.
    default_ = request.secondIsDefault && captions.size() > 1 ? 1 : 0;
    // Aligns the row to the right margin. Two buttons start at 380 - 12 - 2 * 86 + 6 = 202 and
    // 288, and the last one ends 12 short of the edge. The final 6 takes back the gap after the
    // last button.
    int left = kWidth - kMargin - static_cast<int>(captions.size()) * (kButtonWidth + 6) + 6;
    for (const auto& [caption, answer] : captions) {
        auto* button = new SimplePushButton(frame, this, String(caption) + " Button", caption, 0, String(), false);
        button->SetBounds(left, height_ - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
        // The init-capture copies the bool, because C++17 does not let a lambda capture a
        // structured binding by name.
        button->Clicked.connect([this, answer = answer] { Choose(answer); });
        buttons_.push_back(button);
        left += kButtonWidth + 6;
    }
}

MessageBoxWindow::~MessageBoxWindow() = default;

// Enter gives the default button's answer: index 0 is true, index 1 false. Other keys are reported
// as not handled.
bool MessageBoxWindow::OnKeyDown(int key, unsigned, int)
{
    if (key == static_cast<int>(Platform::Window::VK_RETURN) || key == VirtualKey::kKeypadEnter) {
        Choose(default_ == 0);
        return true;
    }
    return false;
}

void MessageBoxWindow::Choose(bool answer)
{
    // Stored before the signal, which closes the shell and lets Present go on to read it.
    answer_ = answer;
    if (answer)
        Accepted();
    else
        Cancelled();
}

bool DrawnMessageBoxPresenter::Present(const MessageBoxRequest& request)
{
    const String caption = Narrow(request.caption);
    // Written and flushed before the modal loop, so the text is out while the box still waits.
    std::cerr << "Message box \"" << caption.CStr() << "\": " << Narrow(request.text).CStr() << std::endl;
    auto frame = std::make_unique<Frame>(canvas_);
    auto* window = new MessageBoxWindow(frame.get(), request);
    frame->SetRootWindow(window);
    HostWindowStyle style;
    style.toolWindow = true;
    style.resizable = false;
    style.minimizeBox = false;
    style.maximizeBox = false;
    // Moving the pointer leaves the frame where it is, so the window's link to it stays valid. The
    // edges are inclusive: a box 76 high gives 0 to 379 and 0 to 75.
    Dialog::Shell shell(std::move(frame), request.owner, "Message Box", caption, style,
                        {0, MessageBoxWindow::kWidth - 1, 0, window->GetHeight() - 1}, true);
    window->Accepted.connect([&shell] { shell.Accept(); });
    window->Cancelled.connect([&shell] { shell.Cancel(); });
    // Set before ShowModal, which does not return until the box is done. The test is needed
    // because calling an empty std::function throws.
    if (onShown)
        shell.onShown = [this, window](Dialog::Shell& shown) { onShown(*window, shown); };
    shell.ShowModal();
    // Read while the shell, which now owns the frame, is still in scope.
    const bool answer = window->GetAnswer();
    std::cerr << "Message box \"" << caption.CStr() << "\" answered " << (answer ? "yes" : "no") << std::endl;
    return answer;
}

namespace {

// The presenter's call as a named type, so that its installer can tell it from any other.
struct DrawnPresenterCall {
    // Shared, so copies of the call refer to one presenter and keep it alive; the pointer also
    // tells one installation from another.
    std::shared_ptr<DrawnMessageBoxPresenter> presenter;
    bool operator()(const MessageBoxRequest& request) const { return presenter->Present(request); }
};

} // namespace

// Replaces whatever presenter is set, without a check and without a way back.
void InstallDrawnMessageBoxes(Canvas* canvas)
{
    PlatformSupportFactory::Instance().SetMessageBoxPresenter(
        DrawnPresenterCall {std::make_shared<DrawnMessageBoxPresenter>(canvas)});
}

ScopedDrawnMessageBoxes::ScopedDrawnMessageBoxes(Canvas* canvas)
{
    PlatformSupportFactory& platform = PlatformSupportFactory::Instance();
    // Leaves presenter_ null, which makes IsInstalled false and the destructor do nothing.
    if (canvas == nullptr || platform.GetMessageBoxPresenter())
        return;
    presenter_ = std::make_shared<DrawnMessageBoxPresenter>(canvas);
    platform.SetMessageBoxPresenter(DrawnPresenterCall {presenter_});
}

ScopedDrawnMessageBoxes::~ScopedDrawnMessageBoxes()
{
    if (!presenter_)
        return;
    PlatformSupportFactory& platform = PlatformSupportFactory::Instance();
    // The target is null if the presenter is empty or of another type. If InstallDrawnMessageBoxes
    // has replaced it since, the type matches but the pointer differs, so the newer one stays.
    const auto* call = platform.GetMessageBoxPresenter().target<DrawnPresenterCall>();
    if (call != nullptr && call->presenter == presenter_)
        platform.SetMessageBoxPresenter(nullptr);
}

} // namespace UI::Native
