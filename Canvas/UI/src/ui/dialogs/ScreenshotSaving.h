#pragma once

namespace UI {

class Frame;

namespace Native {
class FileDialogPresenter;
}

// Asks for a PNG file name and writes the frame's capture area there, without the design
// overlay; a file that cannot be written is reported in a message box. The presenter the frame's
// canvas holds asks unless one is given; with none, nothing is asked or saved. UI thread.
void SaveFrameScreenshot(Frame* frame);
void SaveFrameScreenshot(Frame* frame, Native::FileDialogPresenter& presenter);

} // namespace UI
