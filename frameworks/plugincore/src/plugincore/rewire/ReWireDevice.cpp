/*
 * Relays transport between a ReWire mixer and a panel application over a two-port message channel.
 * Panel messages are stored as values with pending flags, which DriveAudio turns into event
 * records for the mixer; the play position travels the other way, converted to samples and kept
 * pending until a send succeeds. DriveAudio and Idle both pump the channel, and a try-lock admits
 * one of them at a time. The exported functions forward to a single process-wide device that
 * OpenDevice creates and CloseDevice destroys, while those answering name, signature and device
 * info need only the plugin definition.
 */
#include "plugincore/rewire/ReWireDevice.h"

#include "plugincore/PluginDefinition.h"

#include "dsp/element/AudioActivity.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace ReWire {

namespace {

namespace RW = Platform::ReWire;

constexpr int32_t kPortCount = 2;
constexpr int32_t kPorts[] = {12, 8192, 8192, 12, 8192, 8192};
constexpr int32_t kSendPort = 0;
constexpr int32_t kReadPort = 1;
// DriveAudio pumps the panel channel while audio runs; Idle takes over once more than this many
// milliseconds pass without a call.
constexpr uint64_t kIdleAfterMs = 1000;
constexpr int32_t kMaxChannels = 256;
// Includes the terminator, so a name keeps at most 31 bytes of text.
constexpr size_t kNameBytes = 32;

// Kinds at offset 0 of a mixer event record. The panel's message types below are numbered
// separately: play is 15 here and 1 there.
enum EventKind : int32_t { kReposition = 11, kTempoRequest = 13, kLoopRequest = 14, kPlay = 15, kStop = 16 };
enum MessageType : int32_t { kTempo = 0, kPlayMessage = 1, kStopMessage = 2, kPosition = 3, kLoop = 4, kQuit = 5 };

// Copies the bytes instead of casting the pointer, so the offset need not be aligned for T.
template <typename T> T Get(const uint8_t* record, size_t offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

template <typename T> void Put(uint8_t* record, size_t offset, T value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

// A float outside the 32-bit range has no conversion; the ends stand for it.
int32_t ToInt32(double value)
{
    // NaN is the one value unequal to itself. It must leave here, because clamping does not remove
    // it and casting it to an integer is undefined.
    if (!(value == value))
        return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(value), double(std::numeric_limits<int32_t>::min()),
                                           double(std::numeric_limits<int32_t>::max())));
}

// Copies text with its terminator into at most size bytes.
void CopyName(char* destination, const String& text, size_t size)
{
    const size_t length = std::min<size_t>(text.Length(), size - 1);
    std::memcpy(destination, text.CStr(), length);
    destination[length] = '\0';
}

} // namespace

ReWireDevice::ReWireDevice(const PluginDefinition& definition, Clock clock)
    : definition_(definition), clock_(clock), lock_(String("ReWire Device Lock"))
{
    // Counts construction as audio activity, so Idle waits a full idle period before it first
    // pumps the channel.
    lastAudioTime_ = Now();
}

ReWireDevice::~ReWireDevice() = default;

uint64_t ReWireDevice::Now() const
{
    return clock_ ? clock_() : DSP::MonotonicMilliseconds();
}

int32_t ReWireDevice::Open(const uint8_t* openInfo)
{
    sampleRate_ = Get<int32_t>(openInfo, Records::kOpenSampleRate);
    const int32_t opened = RW::RWDOpen(kDeviceVersion);
    if (opened != RW::kSuccess)
        return opened;
    libraryOpen_ = true;
    const String signature = definition_.GetReWireSignature();
    const int32_t created = RW::RWDComCreate(signature.CStr(), kPortCount, kPorts, &channel_);
    if (created != RW::kSuccess) {
        // Zero means no channel to every other method, so a failed creation must restore it. The
        // library opened above is closed again, leaving nothing for Close to undo.
        channel_ = 0;
        RW::RWDClose();
        libraryOpen_ = false;
    }
    return created;
}

bool ReWireDevice::IsCloseOK()
{
    // A connected panel blocks closing. State 1 comes from Idle finding the channel disconnected
    // or from a send that reports the same.
    return channel_ == 0 || state_ == 1;
}

void ReWireDevice::Close()
{
    // The channel goes before the library it belongs to. Clearing both markers makes a second call
    // do nothing.
    if (channel_ != 0) {
        RW::RWDComDestroy(channel_);
        channel_ = 0;
    }
    if (libraryOpen_) {
        RW::RWDClose();
        libraryOpen_ = false;
    }
}

int32_t ReWireDevice::TicksOf(int32_t samples) const
{
    const int32_t rate = sampleRate_.load();
    const uint32_t tempo = tempo_.load();
    if (rate <= 0 || tempo == 0)
        return 0;
    // Tempo counts thousandths of a quarter note per minute, so dividing by 60000 gives quarters
    // per second. 44100 samples at rate 44100 and tempo 120000 are 1 second, 2 quarters, 30720
    // ticks.
    const float ticks = float(samples) / float(rate) * (float(tempo) / 60000.0f) * float(kTicksPerQuarter);
    return ToInt32(ticks);
}

void ReWireDevice::DriveAudio(const uint8_t* in, uint8_t* out)
{
    lastAudioTime_ = Now();
    const uint32_t tempo = Get<uint32_t>(in, Records::kTempo);
    tempo_ = tempo;
    const int32_t rate = sampleRate_.load();
    // Without a tempo or a rate there is no position in samples to give the panel.
    if (tempo != 0 && rate > 0) {
        // The reverse of TicksOf: 30720 ticks are 2 quarters, which at tempo 120000 last 1 second,
        // or 44100 samples at that rate.
        const float position = float(Get<int32_t>(in, Records::kPlayPosition)) / float(kTicksPerQuarter) /
                               (float(tempo) / 60000.0f) * float(rate);
        // Stored before the flag, so whoever sees the flag set reads this position or a newer one.
        positionForPanel_ = position;
        positionForPanelPending_ = true;
    }

    if (out != nullptr) {
        auto* events = Get<uint8_t*>(out, Records::kEventPointer);
        // New events go behind those already counted in the record, and the raised count is
        // written back at the end.
        uint32_t count = Get<uint32_t>(out, Records::kEventCount);
        auto append = [&](int32_t kind, int32_t first, int32_t second, uint8_t flag) {
            if (events == nullptr)
                return;
            uint8_t* event = events + size_t(count) * Records::kEventBytes;
            std::memset(event, 0, Records::kEventBytes);
            Put(event, 0, kind);
            Put(event, 4, first);
            Put(event, 8, second);
            event[12] = flag;
            ++count;
        };
        // The exchange reads and clears the flag in one step, so a request raised just afterwards
        // stays pending for the next call.
        if (tempoPending_.exchange(false))
            append(kTempoRequest, tempoRequest_.value.load(), 0, 0);
        if (playRequest_.exchange(false))
            append(kPlay, 0, 0, 0);
        else if (stopRequest_.exchange(false))
            append(kStop, 0, 0, 0);
        // A request whose value was marked invalid is still sent, with position 0.
        if (positionPending_.exchange(false))
            append(kReposition, TicksOf(positionRequest_.valid ? positionRequest_.value.load() : 0), 0, 0);
        if (loopPending_.exchange(false))
            append(kLoopRequest, TicksOf(loopStart_.valid ? loopStart_.value.load() : 0),
                   TicksOf(loopEnd_.valid ? loopEnd_.value.load() : 0),
                   static_cast<uint8_t>(loopOn_.valid ? loopOn_.value.load() : 0));
        Put(out, Records::kEventCount, count);
    }

    // Port 1 is read by Idle too: both read it only under the lock, and the audio thread never
    // waits for it.
    if (const Atomic::ScopedLock guard(lock_, Atomic::ScopedLock::Try); guard.IsHeld()) {
        // Requests read here go out with the next DriveAudio call, since this call's events are
        // already written.
        ReadPanelMessages();
        // State 0 forwards positions; state 2 also has a quit to acknowledge.
        const int32_t state = state_.load();
        if (state == 0 || state == 2)
            SendToPanel();
    }

    const uint32_t inCount = Get<uint32_t>(in, Records::kEventCount);
    const auto* inEvents = Get<const uint8_t*>(in, Records::kEventPointer);
    // Listeners run on the audio thread, for each event in order, so they must not block.
    if (inEvents != nullptr)
        for (uint32_t i = 0; i < inCount; ++i)
            for (const Listener& listener : listeners_)
                listener(inEvents + size_t(i) * Records::kEventBytes);
}

void ReWireDevice::Idle()
{
    if (channel_ == 0) {
        state_ = 1;
        return;
    }
    const int32_t connection = RW::RWDComCheckConnection(channel_);
    if (connection == RW::kConnected) {
        // Only state 1 may become 0 here. The panel is still connected while a quit is under way,
        // and a plain store would wipe out state 2 or 3.
        int32_t notConnected = 1;
        state_.compare_exchange_strong(notConnected, 0);
    } else if (connection == RW::kNotConnected) {
        state_ = 1;
    }
    // A stopped mixer still lets the panel talk to the device.
    if (Now() - lastAudioTime_.load() <= kIdleAfterMs)
        return;
    // A held lock means the audio thread has resumed and is pumping the channel itself, so there
    // is nothing to wait for.
    if (const Atomic::ScopedLock guard(lock_, Atomic::ScopedLock::Try); guard.IsHeld()) {
        ReadPanelMessages();
        SendToPanel();
    }
}

void ReWireDevice::SetAudioInfo(const uint8_t* info)
{
    sampleRate_ = Get<int32_t>(info, Records::kAudioInfoSampleRate);
}

bool ReWireDevice::IsPanelAppLaunched()
{
    // Asks the library directly, because state_ follows a new connection only at the next Idle.
    return channel_ != 0 && RW::RWDComCheckConnection(channel_) == RW::kConnected;
}

void ReWireDevice::AddEventListener(Listener listener)
{
    // Add listeners before the mixer starts calling DriveAudio, which walks this list without a
    // lock.
    listeners_.push_back(std::move(listener));
}

void ReWireDevice::ReadPanelMessages()
{
    // The state is checked once, before the loop: messages queued behind a quit are still handled
    // in this pass, but later calls read nothing until the panel has disconnected and connected
    // again.
    if (channel_ == 0 || state_ != 0)
        return;
    uint16_t available = 0;
    while (RW::RWDComBytesAvailable(channel_, kReadPort, &available) == RW::kSuccess && available != 0) {
        uint16_t size = 0;
        // The size is checked before reading because the read itself is given no buffer limit.
        if (available > sizeof readBuffer_ || RW::RWDComRead(channel_, kReadPort, &size, readBuffer_) != RW::kSuccess)
            return;
        // A message of another size has been taken off the port by now and is dropped.
        if (size == Records::kMessageBytes)
            HandleMessage(readBuffer_);
    }
}

// Message layout: type at 0, first value at 4 with its valid byte at 8, second value at 12 with
// its valid byte at 16, and a flag at 20 with its valid byte at 21.
void ReWireDevice::HandleMessage(const uint8_t* m)
{
    const auto value1 = Get<int32_t>(m, 4);
    const bool valid1 = m[8] != 0;
    const auto value2 = Get<int32_t>(m, 12);
    const bool valid2 = m[16] != 0;
    const uint8_t flag = m[20];
    const bool flagValid = m[21] != 0;
    switch (Get<int32_t>(m, 0)) {
    case kTempo:
        tempoRequest_.value = value1;
        tempoRequest_.valid = valid1;
        // Raised last, since the audio thread takes the flag first and reads the value after it.
        tempoPending_ = true;
        break;
    case kPlayMessage:
        // Play and stop cancel each other, so of several messages between two audio calls the
        // latest wins.
        stopRequest_ = false;
        playRequest_ = true;
        break;
    case kStopMessage:
        playRequest_ = false;
        stopRequest_ = true;
        break;
    case kPosition:
        positionRequest_.value = value1;
        positionRequest_.valid = valid1;
        positionPending_ = true;
        break;
    case kLoop:
        // Loop bounds and position are kept in samples; DriveAudio converts them with the tempo
        // and rate current when it takes them.
        loopStart_.value = value1;
        loopStart_.valid = valid1;
        loopEnd_.value = value2;
        loopEnd_.valid = valid2;
        loopOn_.value = flag;
        loopOn_.valid = flagValid;
        loopPending_ = true;
        break;
    case kQuit:
        if (flag != 0)
            state_ = 2;
        break;
    default:
        break;
    }
}

bool ReWireDevice::SendMessage(const uint8_t* message)
{
    // Asking first turns a full port into a plain false, and SendToPanel then keeps the position
    // for a later attempt.
    const int32_t fits = RW::RWDComDoesMessageFit(channel_, kSendPort, int32_t(Records::kMessageBytes));
    if (fits == RW::kNotConnected) {
        state_ = 1;
        return false;
    }
    return fits == RW::kSuccess &&
           RW::RWDComSend(channel_, kSendPort, int32_t(Records::kMessageBytes), message) == RW::kSuccess;
}

void ReWireDevice::SendToPanel()
{
    if (channel_ == 0 || state_ == 1 || state_ == 3)
        return;
    // One slot holds the newest position, so a busy port delays the panel's view without building
    // a backlog.
    if (positionForPanelPending_) {
        uint8_t message[Records::kMessageBytes] = {};
        Put(message, 0, int32_t(kPosition));
        Put(message, 4, ToInt32(positionForPanel_.load()));
        message[8] = 1;
        if (SendMessage(message))
            positionForPanelPending_ = false;
    }
    if (state_ == 2) {
        // Set before sending, so the quit is acknowledged once, and so that a disconnect noticed
        // by SendMessage can still move the state on to 1.
        state_ = 3;
        uint8_t message[Records::kMessageBytes] = {};
        Put(message, 0, int32_t(kQuit));
        message[20] = 1;
        message[21] = 1;
        SendMessage(message);
    }
}

namespace Exports {

namespace {

// At most one device per process, as the mixer opens it.
std::unique_ptr<ReWireDevice>& Device()
{
    static std::unique_ptr<ReWireDevice> device;
    return device;
}

} // namespace

ReWireDevice* GetDevice()
{
    return Device().get();
}

int32_t OpenDevice(const PluginDefinition& definition, const void* openInfo)
{
    if (Device())
        return 4;
    try {
        Device() = std::make_unique<ReWireDevice>(definition);
    } catch (...) {
        return 5;
    }
    // The device stays in place even when Open fails, so CloseDevice must run before another
    // OpenDevice can get past the check above.
    return Device()->Open(static_cast<const uint8_t*>(openInfo));
}

void CloseDevice()
{
    if (!Device())
        return;
    // The destructor closes neither the channel nor the library, so Close has to come first.
    Device()->Close();
    Device().reset();
}

void DriveAudio(const void* in, void* out)
{
    if (Device())
        Device()->DriveAudio(static_cast<const uint8_t*>(in), static_cast<uint8_t*>(out));
}

void Idle()
{
    if (Device())
        Device()->Idle();
}

void SetAudioInfo(const void* info)
{
    if (Device())
        Device()->SetAudioInfo(static_cast<const uint8_t*>(info));
}

bool IsCloseOK()
{
    return !Device() || Device()->IsCloseOK();
}

bool IsPanelAppLaunched()
{
    return Device() && Device()->IsPanelAppLaunched();
}

int32_t LaunchPanelApp()
{
    return Device() ? Device()->LaunchPanelApp() : 202;
}

int32_t QuitPanelApp()
{
    if (!Device())
        return 1;
    if (Device()->IsPanelAppLaunched())
        Device()->QuitPanelApp();
    return 666;
}

void GetEventInfo(void* info)
{
    if (Device())
        Device()->GetEventInfo(info);
}

void GetEventBusInfo(int32_t a, void* info)
{
    if (Device())
        Device()->GetEventBusInfo(a, info);
}

void GetEventChannelInfo(int32_t a, void* info)
{
    if (Device())
        Device()->GetEventChannelInfo(a, info);
}

void GetEventControllerInfo(int32_t a, int32_t b, void* info)
{
    if (Device())
        Device()->GetEventControllerInfo(a, b, info);
}

void GetEventNoteInfo(int32_t a, int32_t b, void* info)
{
    if (Device())
        Device()->GetEventNoteInfo(a, b, info);
}

void GetDeviceNameAndVersion(const PluginDefinition& definition, int32_t* version, char* name)
{
    if (version != nullptr)
        *version = kDeviceVersion;
    if (name != nullptr)
        CopyName(name, definition.GetReWireDeviceName(), kNameBytes);
}

void GetDeviceSignature(const PluginDefinition& definition, char* signature)
{
    if (signature != nullptr)
        CopyName(signature, definition.GetReWireSignature(), kNameBytes);
}

int32_t GetDeviceInfo(const PluginDefinition& definition, void* record)
{
    auto* info = static_cast<uint8_t*>(record);
    const int32_t value = definition.GetReWireInfoValue();
    if (info == nullptr)
        return value;
    int32_t version = 0;
    // The name fills bytes 4 to 35, right up to the channel count at 36.
    GetDeviceNameAndVersion(definition, &version, reinterpret_cast<char*>(info + 4));
    Put(info, 8284, version);
    // 256 is the room in the record: 8 words of channel bits, 4 words of pair bits, and names from
    // 40 up to 8232, where the channel bits begin.
    const int32_t count = std::clamp(definition.GetReWireChannelCount(), 0, kMaxChannels);
    Put(info, 36, count);
    uint32_t channels[8] = {}, pairs[4] = {};
    for (int32_t i = 0; i < count; ++i) {
        CopyName(reinterpret_cast<char*>(info + 40 + kNameBytes * size_t(i)), definition.GetReWireChannelName(i),
                 kNameBytes);
        // One bit per channel: channel 37 is bit 5 of word 1.
        if (definition.GetReWireChannelBit(i))
            channels[i / 32] |= 1u << (i % 32);
        // One bit per pair, asked for at its even channel: channel 70 opens pair 35, which is bit
        // 3 of word 1.
        if (i % 2 == 0 && definition.GetReWirePairBit(i))
            pairs[i / 64] |= 1u << ((i / 2) % 32);
    }
    std::memcpy(info + 8232, channels, sizeof channels);
    std::memcpy(info + 8264, pairs, sizeof pairs);
    Put(info, 8280, value);
    return value;
}

} // namespace Exports

} // namespace ReWire
