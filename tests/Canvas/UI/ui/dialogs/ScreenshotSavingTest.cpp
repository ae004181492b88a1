/*
 * Saves a small in-memory frame through the real save routine and reads the resulting file back
 * with libpng. The fixture replaces both points where a user would act: the presenter returns a
 * preset path and keeps the setup it was offered, and a recording callback stands in for message
 * boxes. The surface must be created and filled before a save, because its pixels are what the
 * file is compared with. One test follows names and stored settings across successive saves, the
 * other a path whose folder does not exist.
 */
#include "ui/dialogs/ScreenshotSaving.h"

#include "kvbase/util/io/ConfigFile.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/FileDialogs.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// The save command with the dialog's answer injected and the message boxes recorded.
struct ScreenshotSave : ::testing::Test, TestHive::Private {
    UI::Canvas canvas {"Test"};
    UI::MemoryDrawContext context {"Capture Memory DrawContext"};
    // The rectangle holds inclusive edges as left, right, top, bottom, so 0 to 3 by 0 to 2 matches
    // the 4 by 3 surface.
    UI::Frame frame {&canvas, 0, &context, {}, {0, 3, 0, 2}};
    struct Presenter : UI::Native::FileDialogPresenter {
        UI::Native::FileDialogAnswer Present(const UI::Native::FileDialogSetup& setup) override
        {
            shown = setup;
            return {true, {answer}, 0};
        }
        String answer;
        UI::Native::FileDialogSetup shown;
    };
    void SetUp() override
    {
        context.CreateSurface({4, 3});
        // Half-transparent pixels: the file must not keep the alpha.
        std::fill_n(context.GetSurface()->Pixels(), 4 * 3, 0x80336699u);
        // The factory is shared by the whole process and this callback captures the fixture, so
        // TearDown has to remove it before the fixture dies.
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter([this](const auto& request) {
            boxes.emplace_back(request.text.begin(), request.text.end());
            return false;
        });
    }
    void TearDown() override { UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr); }
    void Save(const std::filesystem::path& answer)
    {
        presenter.answer = answer.c_str();
        UI::SaveFrameScreenshot(&frame, presenter);
    }
    ScratchFolder scratch {"screenshot-save"};
    Presenter presenter;
    std::vector<std::string> boxes;
};

TEST_F(ScreenshotSave, TheAnswerGetsAPngExtensionAndAnOpaqueImageOfTheCaptureSize)
{
    const struct {
        const char* answer;
        const char* written;
    } cases[] = {{"shot", "shot.png"}, {"Shot.PNG", "Shot.PNG"}, {"shot.txt", "shot.txt.png"}};
    for (const auto& c : cases) {
        Save(scratch.path / c.answer);
        const std::filesystem::path written = scratch.path / c.written;
        ASSERT_TRUE(std::filesystem::exists(written)) << c.answer;
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_NE(png_image_begin_read_from_file(&image, written.c_str()), 0) << c.answer;
        EXPECT_EQ(image.width, 4u);
        EXPECT_EQ(image.height, 3u);
        EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u) << c.answer;
        // Reading the header fills in the file's own format, so the alpha check has to come before
        // this overwrite. With RGB chosen, the buffer size becomes 4 * 3 * 3 = 36 bytes.
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
        ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
        EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3), (std::vector<uint8_t> {0x33, 0x66, 0x99}));
        EXPECT_EQ(Util::ConfigFile("SOFTWARE/Tolvane").GetString("LastScreenShotFilename", String()), c.written);
    }
    EXPECT_EQ(presenter.shown.title, "Save Screenshot");
    // The setup kept is that of the third save, which was offered before "shot.txt.png" was
    // stored.
    EXPECT_EQ(presenter.shown.fileName, "Shot.PNG") << "the dialog offers the previous save's name";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ScreenshotSave, AFileThatCannotBeWrittenIsSaid)
{
    const std::filesystem::path missing = scratch.path / "missing" / "shot";
    Save(missing);
    EXPECT_EQ(boxes, (std::vector<std::string> {"Could not save " + missing.string() + ".png"}));
    EXPECT_FALSE(std::filesystem::exists(missing.string() + ".png"));
}
