#pragma once

// Payloads a network peer sends, packed the way a peer's msgpack writer does.

#include "standalone/devices/zmq/PeerSession.h"

#include <msgpack.hpp>

#include <string>

namespace TestSupport {

using Velmar::DriverBridge::ZMQ::Bytes;

inline Bytes PackConnect(const std::string& name, double rate, uint32_t channels)
{
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack_array(3);
    packer.pack(name);
    packer.pack_double(rate); // a whole number comes out as an integer, others as float 64
    packer.pack(channels);
    return Bytes(buffer.data(), buffer.data() + buffer.size());
}

inline Bytes PackAudioRequest(uint32_t blocks, double time)
{
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack_array(2);
    packer.pack(blocks);
    packer.pack_double(time);
    return Bytes(buffer.data(), buffer.data() + buffer.size());
}

} // namespace TestSupport
