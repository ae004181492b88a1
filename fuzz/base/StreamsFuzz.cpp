// Binary streams: a byte stream and a file stream over the same bytes run the same program of
// reads and seeks and must agree on every value, every failure and every position. (Not on
// AtEnd: a file stream is at its end only once a read has tried to pass it; nor on the position
// after a failed read, which a file leaves wherever the read stopped: the two are put back in
// step there.)
// The input: one byte n, then n bytes of program, then the stream's bytes.
#include "kvbase/util/Exception.h"
#include "kvbase/util/io/ByteStream.h"
#include "kvbase/util/io/FileStream.h"

#include "support/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string ScratchFile()
{
    const char* tmp = std::getenv("VESK_TEST_TMP");
    return std::string(tmp ? tmp : "/tmp") + "/fuzz-streams-" + std::to_string(::getpid()) + ".bin";
}

// One step of the program on a stream; what it read, or "!" for a stream failure.
std::string Step(Util::DataStream& stream, uint8_t op, uint8_t argument)
{
    std::string seen;
    try {
        switch (op % 10) {
        case 0: {
            uint32_t v;
            stream >> v;
            seen = std::to_string(v);
            break;
        }
        case 1: {
            uint16_t v;
            stream >> v;
            seen = std::to_string(v);
            break;
        }
        case 2: {
            uint64_t v;
            stream >> v;
            seen = std::to_string(v);
            break;
        }
        case 3: {
            double v;
            stream >> v;
            seen = std::to_string(v);
            break;
        }
        case 4: {
            bool v;
            stream >> v;
            seen.assign(1, v ? 't' : 'f');
            break;
        }
        case 5: {
            String v;
            stream.ReadString(v);
            seen = std::string(v.CStr(), v.Length());
            break;
        }
        case 6: {
            std::vector<uint8_t> v;
            stream.ReadBytes(v);
            seen.assign(v.begin(), v.end());
            break;
        }
        case 7:
            stream.SetPosition(argument);
            break;
        case 8:
            stream.Skip(argument);
            break;
        case 9:
            stream.SetByteOrder(argument & 1 ? Util::DataStream::BigEndian : Util::DataStream::Native);
            stream.SetStringLengthPrefix(argument & 2);
            break;
        }
    } catch (const Util::Exception::DataStreamIO&) {
        seen = "!";
    }
    return seen + "@" + std::to_string(stream.GetPosition());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t programLength = std::min<size_t>(data[0] & ~1u, size - 1);
    const uint8_t* program = data + 1;
    const uint8_t* bytes = program + programLength;
    const size_t byteCount = size - 1 - programLength;

    const std::string path = ScratchFile();
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes, 1, byteCount, file);
        std::fclose(file);
    }
    {
        Util::ByteStream memory(bytes, byteCount);
        Util::FileStream file(String(path.c_str()), Util::File::OpenRead | Util::File::OpenBinary);
        FUZZ_CHECK(memory.GetSize() == byteCount && file.GetSize() == byteCount);
        for (size_t i = 0; i + 1 < programLength; i += 2) {
            std::string a = Step(memory, program[i], program[i + 1]);
            std::string b = Step(file, program[i], program[i + 1]);
            if (a[0] == '!' && b[0] == '!') {
                a.assign(1, '!');
                b = a;
                file.SetPosition(memory.GetPosition());
            }
            if (a != b)
                std::fprintf(stderr, "step %zu: bytes %s, file %s\n", i / 2, a.c_str(), b.c_str());
            FUZZ_CHECK(a == b);
        }
    }
    ::unlink(path.c_str());
    return 0;
}
