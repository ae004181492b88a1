/*
 * Drives the audio-source task by sending it control words over a 0mq request socket: Request
 * waits for the word to be echoed, Post does not. Initialise has to build the channel and the task
 * before Open can succeed; Open then hands over the callback, and Start and Stop switch between
 * Open and Running. Stopping has two halves: RequestStop sends the word and enters Stopping, and
 * Service or Stop later collects the echo and returns to Open.
 */
#include "standalone/devices/zmq/DeviceZMQ.h"

#include <cstring>

namespace Velmar::DriverBridge::ZMQ {

DeviceZMQ::DeviceZMQ(std::string peerEndpoint, Clock clock)
    : tasks_(std::make_unique<Util::TaskQueue>(false)), peerEndpoint_(std::move(peerEndpoint)), clock_(std::move(clock))
{
}

DeviceZMQ::~DeviceZMQ()
{
    Shutdown();
}

void DeviceZMQ::Shutdown()
{
    const DeviceState state = state_.load();
    if (state == Running || state == Stopping)
        Stop();
    // Skipped when the stop was not confirmed, because the state is then still Stopping.
    if (state_.load() == DeviceState::Open)
        Close();
    if (source_) {
        // Sent even when a stop was never confirmed: the loop ends after its pass.
        Post(Control::kDie);
        // The task has to leave Serve before the source and the channel are torn down.
        try {
            tasks_->Wait();
        } catch (...) {
        }
        source_.reset();
    }
    // Terminating a 0mq context blocks while one of its sockets is open, so the context goes last.
    control_.reset();
    tasks_.reset();
    context_.reset();
}

void DeviceZMQ::Initialise()
{
    if (state_.load() != Closed || source_)
        return;
    try {
        if (!context_)
            context_ = std::make_shared<zmq::context_t>();
        control_ = std::make_shared<zmq::socket_t>(*context_, zmq::socket_type::req);
        // Unsent words are dropped at close; otherwise they could hold up the termination of the
        // context.
        control_->set(zmq::sockopt::linger, 0);
        // An answer that never came must not wedge the channel: the next word may go,
        // and a late answer to an old word is dropped.
        control_->set(zmq::sockopt::req_relaxed, 1);
        control_->set(zmq::sockopt::req_correlate, 1);
        control_->bind(Control::kEndpoint);
        // The source shares the context because in-process endpoints are visible only within one
        // context.
        source_ = std::make_shared<ZMQAudioSource>(context_, peerEndpoint_, Control::kEndpoint, kBlockSize, clock_);
    } catch (const zmq::error_t& error) {
        initError_ = String("Can't listen on %1: %2").ArgCString(peerEndpoint_.c_str()).ArgCString(error.what());
        // With both gone, Open reports initError_ and a later Initialise can try again with the
        // context that is kept.
        source_.reset();
        control_.reset();
        return;
    }
    initError_ = String();
    // The task holds its own reference, so the source lives for as long as Serve runs.
    tasks_->Post([source = source_] { source->Serve(); });
    QueryPeerRate();
}

std::string DeviceZMQ::GetBoundEndpoint() const
{
    return source_ ? source_->GetBoundEndpoint() : std::string();
}

bool DeviceZMQ::Post(const char* word)
{
    if (!control_)
        return false;
    try {
        return control_->send(zmq::const_buffer(word, std::strlen(word)), zmq::send_flags::dontwait).has_value();
    } catch (const zmq::error_t&) {
        return false;
    }
}

bool DeviceZMQ::Collect(const char* word, int waitMs, std::vector<zmq::message_t>* extra)
{
    if (!control_)
        return false;
    try {
        zmq::pollitem_t item = {control_->handle(), 0, ZMQ_POLLIN, 0};
        if (zmq::poll(&item, 1, std::chrono::milliseconds(waitMs)) <= 0 || !(item.revents & ZMQ_POLLIN))
            return false;
        zmq::message_t first;
        if (!control_->recv(first, zmq::recv_flags::dontwait))
            return false;
        // 0mq delivers a multipart message whole, so the remaining parts are read without waiting.
        // They are drained even if the caller wants none, so that the next receive starts at a new
        // answer.
        bool more = first.more();
        while (more) {
            zmq::message_t part;
            if (!control_->recv(part, zmq::recv_flags::dontwait))
                break;
            more = part.more();
            if (extra)
                extra->push_back(std::move(part));
        }
        return first.to_string_view() == word;
    } catch (const zmq::error_t&) {
        return false;
    }
}

bool DeviceZMQ::Request(const char* word, const void* part, size_t partSize, std::vector<zmq::message_t>* extra)
{
    if (!control_)
        return false;
    try {
        // A payload travels as the second part of the same message; the word announces it with
        // sndmore.
        const zmq::send_flags flags = part ? zmq::send_flags::sndmore | zmq::send_flags::dontwait
                                           : zmq::send_flags::dontwait;
        if (!control_->send(zmq::const_buffer(word, std::strlen(word)), flags))
            return false;
        if (part && !control_->send(zmq::const_buffer(part, partSize), zmq::send_flags::dontwait))
            return false;
    } catch (const zmq::error_t&) {
        return false;
    }
    return Collect(word, kAnswerWaitMs, extra);
}

void DeviceZMQ::QueryPeerRate()
{
    // With req_correlate set, a new request would turn the awaited stop echo into a late answer
    // and discard it, so no query goes out while Stopping.
    if (state_.load() == Stopping || !source_)
        return;
    std::vector<zmq::message_t> extra;
    // A missing or malformed answer keeps the last known rate.
    if (!Request(Control::kGetSamplingRate, nullptr, 0, &extra) || extra.size() != 1 ||
        extra[0].size() != Control::kRateAnswerBytes)
        return;
    float rate = 0.0f;
    std::memcpy(&rate, extra[0].data(), sizeof rate);
    // A flag byte follows the four bytes of the float: 48000.0 with flag 1 sets the rate, with
    // flag 0 it becomes unset.
    const bool known = extra[0].data<uint8_t>()[4] != 0;
    peerRate_ = known ? checked_value<float>(rate) : checked_value<float>();
}

void DeviceZMQ::Service()
{
    // Polls without waiting, so a pending stop does not hold up the UI thread; once the echo is
    // in, the rate query below runs in the same pass.
    if (state_.load() == Stopping && Collect(Control::kStop, 0))
        state_ = DeviceState::Open;
    if (state_.load() != Stopping)
        QueryPeerRate();
}

uint32_t DeviceZMQ::Open(AudioCallback callback, void* user, float sampleRate, checked_value<float>,
                         checked_value<float>, const std::vector<uint32_t>&, const std::vector<uint32_t>& outputs,
                         checked_value<uint32_t>, checked_value<uint32_t>, checked_value<uint32_t>, String& error)
{
    if (state_.load() != Closed)
        return NotClosed;
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(sampleRate > 0.0f))
        return NoSampleRate;
    if (outputs.empty())
        return NothingToOpen;
    // Channel numbers have to lie below the count: {0, 1} passes, {0, 2} fails because 2 is not
    // below 2.
    for (uint32_t channel : outputs)
        if (channel >= outputs.size())
            return BadOutputChannel;
    // The task renders into as many buffers as a peer may have channels.
    if (outputs.size() > ZMQAudioSource::kMaxOutputs)
        return TooManyOutputs;
    if (!source_) {
        error = initError_.IsEmpty() ? String("The network audio source is not running") : initError_;
        return OpenFailed;
    }
    // Sent as the raw bytes of the struct, which works because the task runs in this process and
    // can use the pointers as they are. The send copies them, so the local may go out of scope.
    const CallbackBinding binding {callback, user, static_cast<uint32_t>(outputs.size())};
    if (!Request(Control::kOpen, &binding, sizeof binding)) {
        error = String("The network audio source did not answer");
        return OpenFailed;
    }
    outputs_ = outputs;
    sampleRate_ = sampleRate;
    state_ = DeviceState::Open;
    QueryPeerRate();
    // The peer's rate wins over the requested one: asked for 44100 with a peer at 48000, the
    // device reports 48000.
    if (peerRate_)
        sampleRate_ = *peerRate_;
    return Success;
}

uint32_t DeviceZMQ::GetOutputChannelCount()
{
    return state_.load() == DeviceState::Open ? static_cast<uint32_t>(outputs_.size()) : 0;
}

String DeviceZMQ::GetOutputChannelName(uint32_t index)
{
    if (state_.load() != DeviceState::Open || index >= outputs_.size())
        return String();
    return String("Channel %1").ArgUInt(index + 1);
}

std::vector<uint32_t> DeviceZMQ::GetDefaultOutputChannels()
{
    std::vector<uint32_t> channels;
    if (state_.load() == DeviceState::Open)
        for (uint32_t i = 0; i < outputs_.size(); ++i)
            channels.push_back(i);
    return channels;
}

uint32_t DeviceZMQ::Start()
{
    if (state_.load() != DeviceState::Open)
        return NotOpen;
    if (!Request(Control::kStart))
        return StartRefused;
    state_ = Running;
    return Success;
}

void DeviceZMQ::RequestStop()
{
    if (state_.load() != Running)
        return;
    Post(Control::kStop);
    state_ = Stopping;
}

void DeviceZMQ::Stop()
{
    const DeviceState state = state_.load();
    if (state != Running && state != Stopping)
        return;
    // Does nothing if a stop is already pending, so the word is sent once. If the echo misses the
    // wait, the state stays Stopping and Service can still finish it.
    RequestStop();
    if (Collect(Control::kStop, kAnswerWaitMs))
        state_ = DeviceState::Open;
}

void DeviceZMQ::Close()
{
    if (state_.load() != DeviceState::Open)
        return;
    Request(Control::kClose);
    // The source and channel stay up, so the device can be opened again without Initialise.
    state_ = Closed;
}

} // namespace Velmar::DriverBridge::ZMQ
