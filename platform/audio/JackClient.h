#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A client of a low-latency audio server, as the standalone's callback-driven
// device sees it: open on a named server (never starting one), the physical ports
// with their names, ports of our own, a process callback per block, and the
// notifications that ask the device to reopen (block size or rate changed, the
// server went away) or that count a dropout.
namespace Platform::Audio {

struct PhysicalPort {
    std::string name;  // full name, for connecting
    std::string label; // the first alias, else the short name
};

// Called on the server's threads. Process is the block; it and Xrun are real-time
// and must not block. The others may come from any server thread.
class JackEvents {
public:
    virtual ~JackEvents() = default;
    virtual void Process(uint32_t frames) = 0;
    virtual void Xrun() = 0;
    // Block size or rate differ from the ones the client opened with.
    virtual void FormatChanged() = 0;
    // The server closed the client; it delivers nothing more.
    virtual void Shutdown() = 0;
};

// Once the server has shut the client down (Shutdown), no call touches the library
// any more: they answer false, empty or the values opened with, and the destructor
// leaves the lost client to the library, which frees it at the next client open.
class JackClient {
public:
    virtual ~JackClient() = default;

    // UI thread; not real-time safe.
    virtual uint32_t GetSampleRate() = 0;
    virtual uint32_t GetBufferSize() = 0;
    // capture: the ports the server records from (our inputs); else those it plays.
    virtual std::vector<PhysicalPort> GetPhysicalPorts(bool capture) = 0;
    // Full names of the ports of the client named clientName.
    virtual std::vector<std::string> GetClientPorts(const std::string& clientName) = 0;
    virtual std::string GetName() = 0;
    // Ports "in_1".. and "out_1"..; false when the server refuses one.
    virtual bool RegisterPorts(uint32_t inputs, uint32_t outputs) = 0;
    virtual void UnregisterPorts() = 0;
    virtual bool SetEvents(JackEvents* events) = 0;
    virtual bool Activate() = 0;
    virtual void Deactivate() = 0;
    // Full port names; false when the server refuses.
    virtual bool Connect(const std::string& source, const std::string& destination) = 0;
    // Server thread inside Process; real-time safe. The block's buffer of our
    // input or output port i (registered above), never null for a valid i.
    virtual float* InputBuffer(uint32_t index, uint32_t frames) = 0;
    virtual float* OutputBuffer(uint32_t index, uint32_t frames) = 0;
};

// The server libjack talks to by default: $JACK_DEFAULT_SERVER, else "default".
std::string DefaultJackServer();

// UI thread. Null when the server does not answer (it is never started).
std::unique_ptr<JackClient> OpenJackClient(const std::string& server, const std::string& clientName);

} // namespace Platform::Audio
