/*
 * Runs one shared blink cycle and passes its phase and alpha to the registered clients. The first
 * client starts the cycle; each phase is one animation whose completion starts the next, and each
 * animated value is sent on as it changes. Clients that join partway are marked, and the mark
 * overrides the shared state with fully shown until the next fade-out. When the last client
 * leaves, the animation is removed and the state returns to stopped.
 */
#include "ui/controls/PulseOverlayTimer.h"

#include "ui/core/Frame.h"
#include "ui/core/WindowAnimator.h"

#include <algorithm>
#include <cmath>

namespace UI {

PulseOverlayTimer::PulseOverlayTimer(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    Hide();
}

PulseOverlayTimer::~PulseOverlayTimer()
{
    // Emptied first, so a notification set off while the animation is removed would reach nobody.
    clients_.clear();
    if (GetFrame() != nullptr)
        GetFrame()->GetAnimator().RemoveWithTag(kAnimationKey);
}

const PulseOverlayTimer::Entry* PulseOverlayTimer::Find(const PulseOverlayTimerClient* client) const
{
    const auto it = std::find_if(clients_.begin(), clients_.end(),
                                 [client](const Entry& e) { return e.client == client; });
    // Points into the vector, so it is good only until clients_ next changes.
    return it == clients_.end() ? nullptr : &*it;
}

void PulseOverlayTimer::AddClient(PulseOverlayTimerClient* client, bool startHidden)
{
    if (client == nullptr || Find(client) != nullptr)
        return;
    const bool first = clients_.empty();
    // Phase 1 needs no mark, since the shared alpha is already 255 there. The starting client is
    // never marked.
    clients_.push_back({client, !first && phase_ >= 2 && phase_ <= 4});
    // startHidden counts for the first client only; later ones join the running cycle.
    if (first)
        SetPhase(startHidden ? 3 : 1);
}

void PulseOverlayTimer::RemoveClient(PulseOverlayTimerClient* client)
{
    const auto it = std::find_if(clients_.begin(), clients_.end(),
                                 [client](const Entry& e) { return e.client == client; });
    if (it == clients_.end())
        return;
    clients_.erase(it);
    if (!clients_.empty())
        return;
    // The animation goes first, or its completion would start another phase with no clients left.
    GetFrame()->GetAnimator().RemoveWithTag(kAnimationKey);
    if (phase_ != 0) {
        phase_ = 0;
        alpha_ = 0;
        Notify();
    }
}

uint8_t PulseOverlayTimer::GetAlphaFor(const PulseOverlayTimerClient* client) const
{
    if (phase_ == 0)
        return 0;
    const Entry* entry = Find(client);
    // A client that is not registered gets the shared alpha.
    return entry != nullptr && entry->joinedLate ? 255 : alpha_;
}

int PulseOverlayTimer::GetPulseState(const PulseOverlayTimerClient* client) const
{
    if (phase_ == 0)
        return 0;
    const Entry* entry = Find(client);
    return entry != nullptr && entry->joinedLate ? 1 : phase_;
}

// Phases run 1, 2, 3, 4 and back to 1, since 4 % 4 + 1 is 1. The steady phases 1 and 3 animate
// between equal values, which makes the animation a plain 500 ms timer.
void PulseOverlayTimer::SetPhase(int phase)
{
    if (phase == phase_)
        return;
    phase_ = phase;
    if (phase == 0) {
        alpha_ = 0;
        Notify();
        return;
    }
    float from = 0;
    float to = 0;
    switch (phase) {
    case 1:
        from = to = 255;
        break;
    case 2:
        from = 255;
        // The fade starts at 255, just what late joiners were showing, so they merge into the
        // cycle without a jump.
        for (Entry& e : clients_)
            e.joinedLate = false;
        break;
    case 4:
        to = 255;
        break;
    default:
        break;
    }
    // Set before the notification below, so clients see the phase's starting alpha at once.
    alpha_ = static_cast<uint8_t>(from);
    // Forced: with animations switched off an instant completion would spin through the phases.
    GetFrame()->GetAnimator().AnimateValue(
        kAnimationKey, this, kPhaseMs, from, to, std::nullopt, [this] { SetPhase(phase_ % 4 + 1); }, true);
    Notify();
}

void PulseOverlayTimer::OnAnimationValueChanged()
{
    alpha_ = static_cast<uint8_t>(std::clamp(std::lround(GetAnimationValue()), 0L, 255L));
    Notify();
}

void PulseOverlayTimer::Notify()
{
    // A client may leave from its callback: walk a copy.
    const std::vector<Entry> clients = clients_;
    for (const Entry& e : clients) {
        // A client removed by an earlier callback may already be destroyed, so it is looked up in
        // the live list before its pointer is used.
        if (Find(e.client) == nullptr)
            continue;
        if (e.joinedLate && phase_ != 0)
            e.client->OnPulse(1, 255);
        else
            e.client->OnPulse(phase_, alpha_);
    }
}

} // namespace UI
