/*
 * Asks questions through the native message box functions with a presenter callback standing in
 * for the user. The callback runs while the box is open, so it is the place to look at which
 * windows are disabled; after it returns, the tests check that just those windows are enabled
 * again. String boxes also leave records in the automation session, which the fixture turns on.
 * Presenter, windows and session are process-wide, so the fixture's destructor takes them down.
 */
#include "ui/core/MessageBox.h"

#include "Canvas/UI/support/AutomationRecorder.h"
#include "Canvas/UI/support/HeadlessWindows.h"
#include "ui/core/MessageBoxScope.h"
#include "ui/core/ModalWindowGuard.h"
#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using UI::Native::MessageBoxRequest;
using UI::Native::NativeWindow;
using UI::Native::PlatformSupportFactory;

PlatformSupportFactory& Platform()
{
    return PlatformSupportFactory::Instance();
}

// Three top-level windows (owner, plain, already disabled) and a recording session.
struct BoxFixture : ::testing::Test {
    BoxFixture()
    {
        // This window is off before any box opens, so a box that enabled everything on closing
        // would be noticed.
        Platform().EnableWindow(disabled, false);
        AutomationTesting::SetActive(true);
    }
    ~BoxFixture() override
    {
        for (NativeWindow window : {owner, plain, disabled})
            Platform().DestroyNativeWindow(window);
        // The presenter set by Answer captures this fixture, so it must be gone before the fixture
        // is.
        Platform().SetMessageBoxPresenter(nullptr);
        AutomationTesting::SetActive(false);
    }
    // Answers with `answer`, remembering the request and which windows were enabled meanwhile.
    void Answer(bool answer)
    {
        Platform().SetMessageBoxPresenter([this, answer](const MessageBoxRequest& request) {
            requests.push_back(request);
            // These states exist only while the box is open; by the time the call returns they
            // have been restored.
            enabledDuring = {Platform().IsWindowEnabled(owner), Platform().IsWindowEnabled(plain),
                             Platform().IsWindowEnabled(disabled)};
            return answer;
        });
    }

    // Member initializers run before the constructor's body, so the handles are valid when it
    // disables the third window.
    NativeWindow owner = Platform().CreateNativeWindow(0, false);
    NativeWindow plain = Platform().CreateNativeWindow(0, false);
    NativeWindow disabled = Platform().CreateNativeWindow(0, false);
    std::vector<MessageBoxRequest> requests;
    std::vector<bool> enabledDuring;
};

TEST_F(BoxFixture, TheBoxDisablesAllButTheOwnerAndRestoresWhatItDisabled)
{
    Answer(true);
    EXPECT_TRUE(UI::Native::AskYesNo(owner, "Delete", "Delete the preset?", true, true, 3));
    // The order is owner, plain, disabled: the owner stays usable, the plain window is switched
    // off for the duration, and the last one was off already.
    EXPECT_EQ(enabledDuring, (std::vector<bool> {true, false, false}));
    EXPECT_TRUE(Platform().IsWindowEnabled(owner));
    EXPECT_TRUE(Platform().IsWindowEnabled(plain));
    EXPECT_FALSE(Platform().IsWindowEnabled(disabled));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].buttons, MessageBoxRequest::Buttons::YesNo);
    EXPECT_TRUE(requests[0].secondIsDefault);
    EXPECT_TRUE(requests[0].systemModal);
    EXPECT_EQ(requests[0].iconKind, 3);
    EXPECT_EQ(requests[0].caption, u"Delete");
    EXPECT_EQ(requests[0].text, u"Delete the preset?");
}

TEST_F(BoxFixture, HostWindowsOfTheWindowSystemAreDisabledToo)
{
    HeadlessWindows windows;
    // This window belongs to the window system and not to the platform factory's own windows, so
    // it has to be disabled and enabled separately.
    const Platform::Window::Handle host = windows->CreateWindow({}, nullptr);
    bool enabledMeanwhile = true;
    Platform().SetMessageBoxPresenter([&](const MessageBoxRequest&) {
        enabledMeanwhile = windows->IsWindowEnabled(host);
        return true;
    });
    EXPECT_TRUE(UI::Native::AskOkCancel(owner, "Save", "Save changes?", false, false, 2));
    EXPECT_FALSE(enabledMeanwhile);
    EXPECT_TRUE(windows->IsWindowEnabled(host));
    // The callback refers to locals of this test, which end before the fixture's destructor runs,
    // so it is removed here.
    Platform().SetMessageBoxPresenter(nullptr);
}

TEST_F(BoxFixture, AWindowDestroyedMeanwhileIsSkipped)
{
    NativeWindow doomed = Platform().CreateNativeWindow(0, false);
    Platform().SetMessageBoxPresenter([&](const MessageBoxRequest&) {
        // The window disappears after it was disabled and before it would be enabled again.
        // Restoring must pass over the dead handle without reviving it and still reach the plain
        // window.
        Platform().DestroyNativeWindow(doomed);
        return false;
    });
    EXPECT_FALSE(UI::Native::AskOkCancel(owner, "Save", "Save changes?", false, false, 2));
    EXPECT_FALSE(Platform().IsWindow(doomed));
    EXPECT_TRUE(Platform().IsWindowEnabled(plain));
}

TEST_F(BoxFixture, WithoutAPresenterNothingIsConfirmed)
{
    // With nobody to answer, both kinds of question return false, and no window may stay disabled.
    EXPECT_FALSE(UI::Native::AskOkCancel(owner, "Save", "Save changes?", false, false, 0));
    EXPECT_FALSE(UI::Native::AskYesNo(owner, "Save", "Save changes?", false, false, 0));
    EXPECT_TRUE(Platform().IsWindowEnabled(plain));
}

TEST_F(BoxFixture, StringBoxesAreReportedAndTheWideOneIsNot)
{
    Answer(true);
    UI::Native::ShowMessageBox(owner, "Error", "The file could not be read.", false, 1);
    // With an empty text the caption takes its place in the dismissed record, as the last expected
    // row shows.
    UI::Native::ShowMessageBox(owner, "Caption only", "", false, 4);
    UI::Native::ShowMessageBoxWide(owner, u"Wide", u"Text", true, false, 0);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].buttons, MessageBoxRequest::Buttons::Ok);
    EXPECT_EQ(requests[2].caption, u"Wide");

    struct Expected {
        const char* kind;
        const char* caption;
        const char* text;
    };
    const Expected expected[] = {
        {"Dialog", "Error", "The file could not be read."},
        {"DLOG Dismissed", "", "The file could not be read."},
        {"Dialog", "Caption only", ""},
        {"DLOG Dismissed", "", "Caption only"},
    };
    const auto& records = AutomationTesting::GetRecords();
    // Two string boxes give two records each, one for the dialog and one for its dismissal. The
    // wide box adds a third request but no record.
    ASSERT_EQ(records.size(), 4u);
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].kind, expected[i].kind);
        EXPECT_EQ(records[i].caption, expected[i].caption);
        EXPECT_EQ(records[i].text, expected[i].text);
        // Even indexes are the Dialog records, which carry the button text; the dismissals between
        // them have none.
        EXPECT_EQ(records[i].buttons, i % 2 == 0 ? "Buttons" : "");
        EXPECT_EQ(records[i].number, 0);
    }
}

TEST(MessageBoxScope, ReportsNothingOutsideASession)
{
    AutomationTesting::SetActive(false);
    {
        // The inner braces end the scope object before the check, so a record made on construction
        // or on destruction would show.
        UI::MessageBoxScope report("Caption", "Text");
    }
    EXPECT_TRUE(AutomationTesting::GetRecords().empty());
}

} // namespace
