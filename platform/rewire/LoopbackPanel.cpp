/*
 * Plays the panel's end of a channel in memory. Device calls append to sent_ and take from the
 * front of toDevice_, while the test drains and fills those queues through TakeSent and Post. Each
 * method holds the one mutex for its whole body and calls no other method of the class, since the
 * mutex is not recursive.
 */
#include "platform/rewire/LoopbackPanel.h"

#include <cstring>
#include <utility>

namespace Platform::ReWire {

int32_t LoopbackPanel::Open(int32_t version)
{
    const std::lock_guard lock(mutex_);
    ++opens_;
    version_ = version;
    return kSuccess;
}

int32_t LoopbackPanel::Close()
{
    const std::lock_guard lock(mutex_);
    --opens_;
    return kSuccess;
}

int32_t LoopbackPanel::ComCreate(const char*, int32_t portCount, const int32_t* ports, Handle* handle)
{
    const std::lock_guard lock(mutex_);
    // Two ports are required because port 0 carries device to panel and port 1 panel to device;
    // the values in ports are not read.
    if (portCount != 2 || ports == nullptr || handle == nullptr)
        return 0;
    channel_ = true;
    *handle = kHandle;
    return kSuccess;
}

int32_t LoopbackPanel::ComDestroy(Handle handle)
{
    const std::lock_guard lock(mutex_);
    if (handle != kHandle)
        return 0;
    channel_ = false;
    return kSuccess;
}

int32_t LoopbackPanel::ComCheckConnection(Handle handle)
{
    const std::lock_guard lock(mutex_);
    // Needs both ComCreate and SetConnected(true), in either order. ComDestroy leaves connected_
    // alone, so a channel created again is connected at once.
    return handle == kHandle && channel_ && connected_ ? kConnected : kNotConnected;
}

int32_t LoopbackPanel::ComDoesMessageFit(Handle handle, int32_t port, int32_t size)
{
    const std::lock_guard lock(mutex_);
    if (handle != kHandle || !channel_ || !connected_)
        return kNotConnected;
    // A size of 8192 fits, while 0 or 8193 gives 0, which a caller can tell apart from
    // kNotConnected.
    return port == 0 && size > 0 && size <= 8192 ? kSuccess : 0;
}

int32_t LoopbackPanel::ComSend(Handle handle, int32_t port, int32_t size, const void* bytes)
{
    const std::lock_guard lock(mutex_);
    if (handle != kHandle || !connected_ || port != 0 || size <= 0 || bytes == nullptr)
        return 0;
    const auto* first = static_cast<const uint8_t*>(bytes);
    // Copies the bytes, so the caller may reuse its buffer after the call.
    sent_.emplace_back(first, first + size);
    return kSuccess;
}

int32_t LoopbackPanel::ComBytesAvailable(Handle handle, int32_t port, uint16_t* count)
{
    const std::lock_guard lock(mutex_);
    if (handle != kHandle || port != 1 || count == nullptr)
        return 0;
    *count = toDevice_.empty() ? 0 : static_cast<uint16_t>(toDevice_.front().size());
    return kSuccess;
}

int32_t LoopbackPanel::ComRead(Handle handle, int32_t port, uint16_t* size, void* buffer)
{
    const std::lock_guard lock(mutex_);
    if (handle != kHandle || port != 1 || size == nullptr || buffer == nullptr || toDevice_.empty())
        return 0;
    const Message& message = toDevice_.front();
    std::memcpy(buffer, message.data(), message.size());
    *size = static_cast<uint16_t>(message.size());
    // Popped last, because message refers to the front element and would dangle afterwards.
    toDevice_.pop_front();
    return kSuccess;
}

void LoopbackPanel::SetConnected(bool connected)
{
    const std::lock_guard lock(mutex_);
    connected_ = connected;
}

void LoopbackPanel::Post(Message message)
{
    const std::lock_guard lock(mutex_);
    // A port carries at most 8192 bytes at once.
    if (message.size() > 8192)
        message.resize(8192);
    // The cap also keeps the length within the uint16_t that ComBytesAvailable and ComRead report.
    toDevice_.push_back(std::move(message));
}

std::vector<LoopbackPanel::Message> LoopbackPanel::TakeSent()
{
    const std::lock_guard lock(mutex_);
    return std::exchange(sent_, {});
}

int LoopbackPanel::GetOpenCount() const
{
    const std::lock_guard lock(mutex_);
    return opens_;
}

bool LoopbackPanel::HasChannel() const
{
    const std::lock_guard lock(mutex_);
    return channel_;
}

int32_t LoopbackPanel::GetOpenVersion() const
{
    const std::lock_guard lock(mutex_);
    return version_;
}

} // namespace Platform::ReWire
