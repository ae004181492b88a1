/*
 * Decides how to answer a network peer's commands while holding at most one connected peer, known
 * by its identity bytes. Handle refreshes that peer's last-seen time, then dispatches: a connect
 * request may claim or renew the session, and an audio request is honoured only from the current
 * peer. Payloads are msgpack arrays read by position, and one that fails its checks gets a default
 * reply. The caller passes in the time, so nothing here reads a clock.
 */
#include "standalone/devices/zmq/PeerSession.h"

#include <msgpack.hpp>

namespace Velmar::DriverBridge::ZMQ {
namespace {

// Elements by position; missing trailing ones keep their defaults. False when the
// bytes are not one array of plain elements within the limits.
bool Unpack(const Bytes& payload, std::vector<msgpack::object>& elements, msgpack::object_handle& handle)
{
    try {
        // Allows up to 16 array elements and strings of 255 bytes, no map entries, binary or
        // extension data, and a nesting depth of 2; going over a limit throws and ends in false.
        const msgpack::unpack_limit limit(16, 0, 255, 0, 0, 2);
        handle = msgpack::unpack(reinterpret_cast<const char*>(payload.data()), payload.size(), nullptr, nullptr,
                                 limit);
    } catch (const std::exception&) {
        return false;
    }
    const msgpack::object& root = handle.get();
    if (root.type != msgpack::type::ARRAY)
        return false;
    // These are shallow copies: string data is not duplicated, so the handle has to stay alive
    // while the elements are read.
    elements.assign(root.via.array.ptr, root.via.array.ptr + root.via.array.size);
    return true;
}

bool ReadUnsigned(const std::vector<msgpack::object>& e, size_t i, uint32_t& value)
{
    if (i >= e.size())
        return true;
    // Negative numbers and floats have other types and fail here; 4294967295 still fits,
    // 4294967296 is refused rather than truncated.
    if (e[i].type != msgpack::type::POSITIVE_INTEGER || e[i].via.u64 > 0xFFFFFFFFu)
        return false;
    value = static_cast<uint32_t>(e[i].via.u64);
    return true;
}

bool ReadDouble(const std::vector<msgpack::object>& e, size_t i, double& value)
{
    if (i >= e.size())
        return true;
    // msgpack writers put a whole-numbered double (48000.0) as an integer.
    switch (e[i].type) {
    case msgpack::type::FLOAT64:
    case msgpack::type::FLOAT32:
        // msgpack widens a FLOAT32 on unpacking, so both float types are read from f64.
        value = e[i].via.f64;
        return true;
    case msgpack::type::POSITIVE_INTEGER:
        value = static_cast<double>(e[i].via.u64);
        return true;
    case msgpack::type::NEGATIVE_INTEGER:
        value = static_cast<double>(e[i].via.i64);
        return true;
    default:
        return false;
    }
}

bool ReadString(const std::vector<msgpack::object>& e, size_t i, std::string& value)
{
    if (i >= e.size())
        return true;
    if (e[i].type != msgpack::type::STR)
        return false;
    value.assign(e[i].via.str.ptr, e[i].via.str.size);
    return true;
}

} // namespace

Bytes PeerSession::EncodeBlockSize()
{
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack_array(1);
    // Packed in the shortest form that fits: 2048 frames give the payload 91 CD 08 00.
    packer.pack_uint16(kBlockSize);
    return Bytes(buffer.data(), buffer.data() + buffer.size());
}

Bytes PeerSession::EncodeName(const std::string& name)
{
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack_array(1);
    packer.pack(name);
    return Bytes(buffer.data(), buffer.data() + buffer.size());
}

PeerReply PeerSession::Handle(const Bytes& identity, const std::string& command, const Bytes& payload, double now)
{
    // Runs before the dispatch, so any command from the current peer, even an unknown one, keeps
    // its session alive.
    if (!identity_.empty() && identity == identity_)
        lastSeen_ = now;
    if (command == "CONNECT_REQUEST")
        return Connect(identity, payload, now);
    if (command != "SINK_REQUEST_AUDIO")
        return {};
    // A peer that lost its session, or never had one, is told so instead of being served.
    if (identity_.empty() || identity != identity_) {
        PeerReply reset;
        reset.kind = PeerReply::SinkReset;
        return reset;
    }
    std::vector<msgpack::object> elements;
    msgpack::object_handle handle;
    uint32_t blocks = 0;
    double time = 0.0;
    // An empty array is valid and asks for 0 blocks at time 0.
    if (!Unpack(payload, elements, handle) || !ReadUnsigned(elements, 0, blocks) || !ReadDouble(elements, 1, time) ||
        blocks > kMaxBlocksPerRequest)
        return {};
    PeerReply reply;
    reply.kind = PeerReply::SinkAudio;
    reply.blocks = blocks;
    reply.firstBlockTime = time;
    return reply;
}

PeerReply PeerSession::Connect(const Bytes& identity, const Bytes& payload, double now)
{
    // Another peer is turned away, with the holder's name, only until the holder has been silent
    // for kPeerTimeout; the holder itself may reconnect at any time with new settings.
    if (!identity_.empty() && identity != identity_ && now - lastSeen_ < kPeerTimeout) {
        PeerReply busy;
        busy.kind = PeerReply::ConnectBusy;
        busy.payload = EncodeName(name_);
        return busy;
    }
    std::vector<msgpack::object> elements;
    msgpack::object_handle handle;
    std::string name;
    double rate = 0.0;
    uint32_t channels = 0;
    if (!Unpack(payload, elements, handle) || !ReadString(elements, 0, name) || !ReadDouble(elements, 1, rate) ||
        !ReadUnsigned(elements, 2, channels))
        return {};
    // Missing elements leave the rate and channels at 0 and fail here, so only the name is
    // optional. The negated range also refuses NaN.
    if (channels < 1 || channels > kMaxChannels || !(rate >= 8192.0 && rate <= 192000.0))
        return {};
    // Stored only after every check, so a bad request leaves the existing session's settings
    // untouched.
    identity_ = identity;
    name_ = name;
    rate_ = rate;
    channels_ = channels;
    lastSeen_ = now;
    PeerReply ok;
    ok.kind = PeerReply::ConnectOk;
    ok.payload = EncodeBlockSize();
    return ok;
}

} // namespace Velmar::DriverBridge::ZMQ
