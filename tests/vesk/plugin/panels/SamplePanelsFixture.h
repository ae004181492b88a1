#pragma once

#include "vesk/display/MIDINoteScale.h"
#include "vesk/panels/PianoRollKeyboard.h"
#include "vesk/panels/PopupManager.h"
#include "vesk/panels/SamplePanel.h"
#include "vesk/widgets/RegisterWidgetTypes.h"

#include "vesk/plugin/views/ViewFixture.h"

#include "ui/core/PlatformSupportFactory.h"

#include <memory>
#include <string>
#include <vector>

namespace SamplePanelsTest {

// The root view with a keyboard of its own, and the stretch notices it was asked for.
class PanelRoot : public ViewTest::RootView, public UI::PitchModeHost {
public:
    PanelRoot(UI::Frame* frame, std::vector<std::string>& log) : RootView(frame, log)
    {
        keyboard = new UI::PianoRollKeyboard(frame, this, String("PianoRollKeyboard"), nullptr, &scale,
                                             UI::PianoRollKeyboard::kPlay);
        keyboard->SetBounds(0, 600, 756, 67);
    }
    ~PanelRoot() override { delete keyboard; }
    void ShowTimeStretchNotice() override { ++notices; }
    UI::PianoRollKeyboard* GetKeyboard() const override { return keyboard; }

    UI::MIDINoteScale scale {String("MIDI Note Scale"), 440.0f, UI::MIDINoteScale::kHorizontal};
    UI::PianoRollKeyboard* keyboard;
    int notices = 0;
};

// The real element set and its editor controllers on a headless canvas with the product palette, a
// root view that records the stretch hooks, the editor's popup manager and the eight effect popups
// as bare windows of the root view.
class Fixture : public ViewTest::Fixture {
protected:
    void SetUp() override
    {
        ViewTest::Fixture::SetUp();
        UI::PrepareCanvas(canvas);
        Controller().SetView(nullptr);
        auto owned = std::make_unique<PanelRoot>(&frame, log);
        root = owned.get();
        rootView = std::move(owned);
        rootView->SetBounds(0, 0, 1000, 700);
        Controller().SetView(root);
        popups = std::make_unique<UI::PopupManager>(&Controller());
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(
            [this](const UI::Native::MessageBoxRequest& request) {
                std::string text;
                for (const char16_t c : request.caption + u": " + request.text)
                    text += c < 0x80 ? char(c) : '?';
                boxes.push_back(text);
                return answer;
            });
        for (int index = 4; index <= 11; ++index) {
            auto* popup = new UI::Window(&frame, root, String("Effect Popup %1").ArgInt(index));
            popup->SetBounds(0, 0, 300, 200);
            popup->Hide();
            popups->RegisterPopup(index, popup);
            effectPopups.push_back(popup);
        }
    }
    void TearDown() override
    {
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr);
        // The panels go first: they close their popups as they hide.
        Controller().SetView(nullptr);
        rootView.reset();
        popups.reset();
        ViewTest::Fixture::TearDown();
    }

    template <typename T> T* Param(const char* keyPath) { return canvas.ValueForKeyPathAs<T>(String(keyPath)); }
    bool PopupShown(int index) const { return popups->GetPopup(index) && popups->GetPopup(index)->IsVisible(); }

    PanelRoot* root = nullptr;
    std::unique_ptr<UI::PopupManager> popups;
    std::vector<UI::Window*> effectPopups;
    // Message boxes, answered with `answer`.
    std::vector<std::string> boxes;
    bool answer = true;
};

} // namespace SamplePanelsTest
