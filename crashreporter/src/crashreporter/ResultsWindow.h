#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

namespace UI {

class MultiText;
class SimpleBannerBG;
class SimplePushButton;

// How the upload ended: the server's id for the report with a button that copies it, or the
// error. The root window of its own frame inside the results dialog; Quit asks it to close.
class ResultsWindow : public Window {
public:
    ResultsWindow(Frame* frame, Window* parent, const String& name, const String& crashId, const String& errorText);
    ~ResultsWindow() override;

    boost::signals2::signal<void()> CloseRequested;

    void OnCopyCrashId();
    void OnBoundsChanged() override;

    MultiText* GetMessage() const { return message_; }
    SimplePushButton* GetCopyButton() const { return copy_; }
    SimplePushButton* GetQuitButton() const { return quit_; }

private:
    String crashId_;
    SimpleBannerBG* background_ = nullptr;
    MultiText* message_ = nullptr;
    SimplePushButton* quit_ = nullptr;
    SimplePushButton* copy_ = nullptr;
};

} // namespace UI
