/*
 * Asks for a file name, settles the final path, confirms an overwrite and then grabs and writes
 * the picture. The last folder and name pass from one call to the next through the stored
 * settings.
 */
#include "ui/dialogs/ScreenshotSaving.h"

// Saving a screenshot asks through a file dialog; kept apart from the capture routines, which
// every menu and tip reaches.

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/FileDialogs.h"
#include "ui/core/Frame.h"
#include "ui/core/MessageBox.h"
#include "ui/core/PngWriter.h"
#include "ui/core/ScreenCapture.h"

namespace UI {

// Finds the presenter through the frame's canvas. Without a frame, a canvas or a presenter it
// returns silently.
void SaveFrameScreenshot(Frame* frame)
{
    Native::FileDialogPresenter* presenter = frame != nullptr && frame->GetCanvas() != nullptr
                                                 ? frame->GetCanvas()->GetFileDialogPresenter()
                                                 : nullptr;
    if (presenter != nullptr)
        SaveFrameScreenshot(frame, *presenter);
}

void SaveFrameScreenshot(Frame* frame, Native::FileDialogPresenter& presenter)
{
    if (frame == nullptr)
        return;
    Util::ConfigFile settings("SOFTWARE/Tolvane");
    Native::FileDialogRequest request;
    request.startFolder = Util::Path::AsFolder(settings.GetString("LastScreenShotFolder", String()));
    request.defaultFileName = settings.GetString("LastScreenShotFilename", String());
    request.title = "Save Screenshot";
    request.filterDescriptions = "Screenshots (*.png)";
    request.filterPatterns = "*.png";
    request.owner = frame->GetNativeWindow();
    String path = Native::ShowFileDialog(request, presenter);
    if (path.IsEmpty())
        return;
    // The extension is compared in lower case: "shot.PNG" stays, "shot" becomes "shot.png" and
    // "shot.jpg" becomes "shot.jpg.png". This comes before the existence test, so that the
    // overwrite question concerns the file really written.
    if (Util::Path::GetExtension(path).ToLower() != "png")
        path = Util::Path::Normalize(Util::Path::ToNative(path) + ".png");
    const String name = Util::Path::GetFileName(path);
    if (Util::File::Exists(path) &&
        !Native::AskYesNo(request.owner, "Confirm Overwrite",
                          String("The file %1 already exists, are you sure you want to overwrite it?").Arg(name), true,
                          false, 3))
        return;
    // Stored once the user has settled on a name and before the picture is taken, so the choice is
    // remembered even if writing fails.
    settings.SetString("LastScreenShotFolder", Util::Path::ToNativeFolder(Util::Path::GetParentFolder(path)));
    settings.SetString("LastScreenShotFilename", name);
    const std::shared_ptr<DIBits> image = GrabFrameRect(frame, frame->GetDesignHooks().GetCaptureRect());
    if (!image)
        return;
    // The user asked for a file: one that did not come about is said, not swallowed.
    if (PNG::WritePixels(*image, path) != PNG::kWritten)
        Native::ShowMessageBox(request.owner, "Save Screenshot", String("Could not save %1").Arg(path), false, 2);
}

} // namespace UI
