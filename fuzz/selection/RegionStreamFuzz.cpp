// Region stream: a region read from any bytes writes a stream that reads back to the same
// region, byte for byte, in both byte orders.
#include "dsp/selection/Region.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/ByteStream.h"

#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The low bit of the first byte picks the order: 0x01 reads big-endian, 0x02 native. The
    // region itself starts at the second byte.
    const auto order = data[0] & 1 ? Util::DataStream::BigEndian : Util::DataStream::Native;
    Util::ByteStream in(data + 1, size - 1);
    in.SetByteOrder(order);
    std::unique_ptr<DSP::Region> region;
    try {
        region = DSP::Region::Read(in);
    } catch (const Util::Exception::DataStreamIO&) {
        // The condition is false by design; the text is there to be printed with the failure.
        FUZZ_CHECK(false && "Read throws instead of answering null");
    }
    if (!region)
        return 0;
    FUZZ_CHECK(in.GetPosition() <= size - 1);
    (void)region->IsFullBand(48000.0f);
    const float factor = region->ComputeSpanFactor(48000.0f);
    // Written so that a NaN factor fails too.
    FUZZ_CHECK(factor >= 0.001f && factor <= 2.0f);

    Util::ByteStream written;
    written.SetByteOrder(order);
    FUZZ_CHECK(region->Write(written));
    Util::ByteStream reread(written.GetBytes().data(), written.GetBytes().size());
    reread.SetByteOrder(order);
    const auto copy = DSP::Region::Read(reread);
    FUZZ_CHECK(copy);
    FUZZ_CHECK(reread.AtEnd());
    Util::ByteStream rewritten;
    rewritten.SetByteOrder(order);
    FUZZ_CHECK(copy->Write(rewritten));
    // Compared with the first written stream and not with the input, which may carry bytes after
    // the region. Both streams use the input's byte order, so a difference comes from the region.
    FUZZ_CHECK(rewritten.GetBytes() == written.GetBytes());
    return 0;
}
