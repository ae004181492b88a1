#pragma once

namespace UI {

class Frame;

namespace Native {
class FileDialogPresenter;
}

// Asks for a PNG file name and writes the frame's capture area there, without the design
// overlay; a file that cannot be written is reported in a message box. The drawn dialog of the
// frame's canvas asks unless a presenter is given. UI thread.
void SaveFrameScreenshot(Frame* frame);
void SaveFrameScreenshot(Frame* frame, Native::FileDialogPresenter& presenter);

} // namespace UI
