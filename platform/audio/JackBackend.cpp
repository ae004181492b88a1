#include "platform/audio/JackClient.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Platform::Audio {
namespace {

// Once the server has shut a client down, the library's next client open in this
// process closes and deletes every client left from that server: a lost client is
// never touched again (not deactivated, not closed; the library frees it).
class LibJackClient final : public JackClient {
public:
    explicit LibJackClient(jack_client_t* client)
        : client_(client), rate_(jack_get_sample_rate(client)), size_(jack_get_buffer_size(client)),
          name_(jack_get_client_name(client))
    {
    }

    ~LibJackClient() override
    {
        // Closing also deactivates and drops our ports.
        if (!Lost())
            jack_client_close(client_);
    }

    uint32_t GetSampleRate() override { return Lost() ? rate_ : jack_get_sample_rate(client_); }
    uint32_t GetBufferSize() override { return Lost() ? size_ : jack_get_buffer_size(client_); }

    std::vector<PhysicalPort> GetPhysicalPorts(bool capture) override
    {
        std::vector<PhysicalPort> result;
        if (Lost())
            return result;
        const unsigned long flags = JackPortIsPhysical | (capture ? JackPortIsOutput : JackPortIsInput);
        const char** names = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
        for (const char** name = names; name && *name; ++name) {
            PhysicalPort port {*name, {}};
            jack_port_t* handle = jack_port_by_name(client_, *name);
            if (handle) {
                std::vector<char> a(jack_port_name_size() + 1), b(jack_port_name_size() + 1);
                char* aliases[2] = {a.data(), b.data()};
                if (jack_port_get_aliases(handle, aliases) > 0 && aliases[0][0] != '\0')
                    port.label = aliases[0];
                else
                    port.label = jack_port_short_name(handle);
            }
            result.push_back(std::move(port));
        }
        jack_free(names);
        return result;
    }

    std::vector<std::string> GetClientPorts(const std::string& clientName) override
    {
        std::vector<std::string> result;
        if (Lost())
            return result;
        const char** names = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, 0);
        const std::string prefix = clientName + ":";
        for (const char** name = names; name && *name; ++name)
            if (std::strncmp(*name, prefix.c_str(), prefix.size()) == 0)
                result.emplace_back(*name);
        jack_free(names);
        return result;
    }

    std::string GetName() override { return name_; }

    bool RegisterPorts(uint32_t inputs, uint32_t outputs) override
    {
        UnregisterPorts();
        if (Lost())
            return false;
        for (uint32_t i = 0; i < inputs + outputs; ++i) {
            const bool input = i < inputs;
            const std::string name = (input ? "in_" : "out_") + std::to_string((input ? i : i - inputs) + 1);
            jack_port_t* port = jack_port_register(client_, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                   input ? JackPortIsInput : JackPortIsOutput, 0);
            if (!port) {
                UnregisterPorts();
                return false;
            }
            (input ? inputs_ : outputs_).push_back(port);
        }
        return true;
    }

    void UnregisterPorts() override
    {
        for (jack_port_t* port : inputs_)
            if (!Lost())
                jack_port_unregister(client_, port);
        for (jack_port_t* port : outputs_)
            if (!Lost())
                jack_port_unregister(client_, port);
        inputs_.clear();
        outputs_.clear();
    }

    bool SetEvents(JackEvents* events) override
    {
        events_ = events;
        return jack_set_process_callback(client_, &LibJackClient::OnProcess, this) == 0 &&
               jack_set_xrun_callback(client_, &LibJackClient::OnXrun, this) == 0 &&
               jack_set_buffer_size_callback(client_, &LibJackClient::OnBufferSize, this) == 0 &&
               jack_set_sample_rate_callback(client_, &LibJackClient::OnSampleRate, this) == 0 &&
               (jack_on_info_shutdown(client_, &LibJackClient::OnShutdown, this), true);
    }

    bool Activate() override { return !Lost() && jack_activate(client_) == 0; }
    void Deactivate() override
    {
        if (!Lost())
            jack_deactivate(client_);
    }

    bool Connect(const std::string& source, const std::string& destination) override
    {
        if (Lost())
            return false;
        const int result = jack_connect(client_, source.c_str(), destination.c_str());
        return result == 0 || result == EEXIST;
    }

    float* InputBuffer(uint32_t index, uint32_t frames) override
    {
        return static_cast<float*>(jack_port_get_buffer(inputs_[index], frames));
    }

    float* OutputBuffer(uint32_t index, uint32_t frames) override
    {
        return static_cast<float*>(jack_port_get_buffer(outputs_[index], frames));
    }

private:
    static int OnProcess(jack_nframes_t frames, void* self)
    {
        // Deactivation cancels the process thread wherever it is, asynchronously. A cycle cut
        // off half-way would leave what it holds held (the device's gate: Stop then waits for
        // ever), so the cycle runs to its end and a waiting cancellation acts as it returns.
        int cancelState = PTHREAD_CANCEL_ENABLE;
        pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &cancelState);
        static_cast<LibJackClient*>(self)->events_->Process(frames);
        pthread_setcancelstate(cancelState, nullptr);
        return 0;
    }

    static int OnXrun(void* self)
    {
        static_cast<LibJackClient*>(self)->events_->Xrun();
        return 0;
    }

    // The server calls these once on activation with the values we opened at.
    static int OnBufferSize(jack_nframes_t frames, void* self)
    {
        auto* client = static_cast<LibJackClient*>(self);
        if (frames != client->size_)
            client->events_->FormatChanged();
        return 0;
    }

    static int OnSampleRate(jack_nframes_t rate, void* self)
    {
        auto* client = static_cast<LibJackClient*>(self);
        if (rate != client->rate_)
            client->events_->FormatChanged();
        return 0;
    }

    static void OnShutdown(jack_status_t, const char*, void* self)
    {
        auto* client = static_cast<LibJackClient*>(self);
        client->lost_ = true;
        client->events_->Shutdown();
    }

    bool Lost() const { return lost_.load(); }

    jack_client_t* client_;
    jack_nframes_t rate_;
    jack_nframes_t size_;
    std::string name_;
    JackEvents* events_ = nullptr;
    std::atomic<bool> lost_ {false};
    std::vector<jack_port_t*> inputs_;
    std::vector<jack_port_t*> outputs_;
};

// libjack listens for a new client's notifications on a socket named after the client and
// the user alone, not the server: two of the user's processes opening clients of one name at
// once, even on two servers, replace each other's socket and one open fails ("communication
// error with the server"). Opens hold this lock, shared by the user's processes, so that
// they take turns; the library bounds how long an open takes. Without a lock file of our
// own the open goes ahead alone, as before.
class ClientOpenTurn {
public:
    ClientOpenTurn()
    {
        const std::string path = "/dev/shm/vesk-jack-client-open-" + std::to_string(geteuid()) + ".lock";
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return;
        // Only a file of our own: another user's could be held against us for good.
        struct stat facts {};
        if (fstat(fd_, &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_uid != geteuid()) {
            close(fd_);
            fd_ = -1;
            return;
        }
        int result = 0;
        do
            result = flock(fd_, LOCK_EX);
        while (result != 0 && errno == EINTR);
    }

    ~ClientOpenTurn()
    {
        if (fd_ >= 0)
            close(fd_); // releases the lock
    }

    ClientOpenTurn(const ClientOpenTurn&) = delete;
    ClientOpenTurn& operator=(const ClientOpenTurn&) = delete;

private:
    int fd_ = -1;
};

} // namespace

std::string DefaultJackServer()
{
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    return name && *name ? name : "default";
}

std::unique_ptr<JackClient> OpenJackClient(const std::string& server, const std::string& clientName)
{
    jack_status_t status {};
    const ClientOpenTurn turn;
    jack_client_t* client = jack_client_open(
        clientName.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status, server.c_str());
    if (!client)
        return nullptr;
    return std::make_unique<LibJackClient>(client);
}

} // namespace Platform::Audio
