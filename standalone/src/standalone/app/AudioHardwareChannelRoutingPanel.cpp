/*
 * Shows two channel lists, left and right, with buttons for reset, OK and cancel. SetRouting fills
 * the lists and keeps both routings, the user changes the selections, and GetRouting reads them
 * back. The panel applies nothing itself: its buttons emit Accepted or Cancelled, and the code
 * that shows the dialog acts on the result.
 */
#include "standalone/app/AudioHardwareChannelRoutingPanel.h"

#include "ui/controls/StretchableBitmap.h"
#include "ui/core/Frame.h"
#include "vesk/widgets/VeskProperComboBox.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "kvbase/util/text/Translation.h"
#include "ui/core/Canvas.h"

namespace UI {

AudioHardwareChannelRoutingPanel::AudioHardwareChannelRoutingPanel(Frame* frame)
    : Window(frame, nullptr, "AudioHardwareChannelRoutingPanel")
{
    // The panel keeps plain pointers to its child windows and deletes none of them itself.
    background_ = new StretchableBitmap(frame, this, "Background", "UI/png/Skin/Backgrounds/channel_routing_back.png",
                                        0, 0, 0, 0);
    reset_ = new VeskProperPushButton(frame, this, "Reset Button", "Reset");
    reset_->SetToolTip("Resets to default channel routing");
    reset_->Clicked.connect([this] { OnResetClicked(); });
    ok_ = new VeskProperPushButton(frame, this, "OK Button", "OK");
    ok_->Clicked.connect([this] { Accepted(); });
    cancel_ = new VeskProperPushButton(frame, this, "Cancel Button", "Cancel");
    cancel_->Clicked.connect([this] { Cancelled(); });
    Language::Translator& translator = frame->GetCanvas()->GetTranslator();
    const char* labels[] = {"Left channel:", "Right channel:"};
    // The position in lists_ is the meaning: 0 is left and 1 is right, here, in SetRouting and in
    // GetRouting.
    for (size_t i = 0; i < lists_.size(); ++i)
        lists_[i] = new VeskProperComboBox(
            frame, this, String("Output Channel Selector ComboBox %1").ArgUInt(static_cast<unsigned>(i)),
            translator.Translate(labels[i]), nullptr, VeskProperComboBox::Popup);
    SetLayoutName("Layout_AudioHardwareChannelRoutingPanel");
    LoadOwnLayout();
    frame->SetTabOrder({lists_[0], lists_[1], reset_, ok_, cancel_});
}

AudioHardwareChannelRoutingPanel::~AudioHardwareChannelRoutingPanel() = default;

void AudioHardwareChannelRoutingPanel::SetRouting(const std::vector<uint32_t>& current,
                                                  const std::vector<uint32_t>& defaults,
                                                  const std::vector<String>& names)
{
    // On a wrong size the whole call is ignored, and the lists and both routings keep their
    // earlier contents.
    if (current.size() != lists_.size() || defaults.size() != lists_.size())
        return;
    current_ = current;
    defaults_ = defaults;
    for (size_t i = 0; i < lists_.size(); ++i) {
        lists_[i]->ClearItems();
        for (const String& name : names)
            lists_[i]->AddItem(name);
        // Selected after the items are added, as the channel number is used as the index into the
        // list of names.
        lists_[i]->Select(current_[i]);
    }
}

std::vector<uint32_t> AudioHardwareChannelRoutingPanel::GetRouting() const
{
    std::vector<uint32_t> routing;
    // Returns one entry per list; a list without a selection counts as channel 0.
    for (VeskProperComboBox* list : lists_)
        routing.push_back(list->GetSelection().value_or(0));
    return routing;
}

void AudioHardwareChannelRoutingPanel::OnResetClicked()
{
    // Both routings are empty until SetRouting has accepted a pair, and there is nothing to go
    // back to before that.
    if (current_.size() != defaults_.size() || current_.size() != lists_.size())
        return;
    current_ = defaults_;
    // With defaults 0 and 1, a choice of 2 and 3 becomes 0 and 1 in the lists. The caller sees it
    // when it next calls GetRouting.
    for (size_t i = 0; i < lists_.size(); ++i)
        lists_[i]->Select(current_[i]);
}

void AudioHardwareChannelRoutingPanel::OnBoundsChanged()
{
    // The dialog size is the fixed 344 x 144, whatever bounds were set.
    dialogSize_ = {kWidth, kHeight};
}

} // namespace UI
