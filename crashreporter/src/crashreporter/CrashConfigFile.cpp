#include "crashreporter/CrashConfigFile.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/File.h"

#include <cstring>
#include <vector>

namespace Crash {

namespace {

// The bytes of a file as it is read, front to back.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : at_(data), end_(data + size) {}

    size_t Remaining() const { return size_t(end_ - at_); }

    // A line without its newline; newlines before the first byte are skipped. Null at the end.
    // Longer than the limit: an error (the line is then no key the writer could have made).
    bool ReadLine(String& line, size_t limit)
    {
        while (at_ < end_ && *at_ == '\n')
            ++at_;
        const uint8_t* start = at_;
        while (at_ < end_ && *at_ != '\n')
            ++at_;
        const size_t length = size_t(at_ - start);
        if (at_ < end_)
            ++at_; // the newline that ends the line
        if (length > limit)
            return false;
        line = length == 0 ? String() : String(reinterpret_cast<const char*>(start), unsigned(length));
        return true;
    }

    const uint8_t* Take(size_t count)
    {
        const uint8_t* start = at_;
        at_ += count;
        return start;
    }

private:
    const uint8_t* at_;
    const uint8_t* end_;
};

} // namespace

bool CrashConfigFile::Load(const String& path)
{
    std::vector<uint8_t> bytes;
    try {
        Util::File file(path);
        file.Open(Util::File::OpenRead | Util::File::OpenBinary);
        const checked_value<uint64_t> size = file.GetSize();
        if (!size || *size > kMaxFileBytes)
            return false;
        bytes = file.ReadRemaining();
    } catch (const ::Exception::Base&) {
        return false;
    }
    return LoadBytes(bytes.data(), bytes.size());
}

bool CrashConfigFile::LoadBytes(const uint8_t* data, size_t size)
{
    if (size > kMaxFileBytes)
        return false;
    Reader reader(data, size);
    const size_t prefixLength = std::strlen(kServerParameterPrefix);
    for (;;) {
        String key;
        if (!reader.ReadLine(key, kMaxKeyBytes))
            return false;
        if (key.IsEmpty())
            return true;
        String lengthText;
        if (!reader.ReadLine(lengthText, 32))
            return false;
        // A key line at the very end has no length: the record is dropped.
        if (lengthText.IsNull())
            return true;
        // A length that is no whole number counts as 0: the record is dropped, and what was its
        // value is read as the next key line.
        const checked_value<unsigned> parsed = lengthText.ToUnsigned(10);
        const unsigned length = parsed ? *parsed : 0;
        if (length > kMaxValueBytes || length > reader.Remaining())
            return false;
        String value;
        if (length > 0) {
            // Up to the first zero byte: a value that starts with one is empty, not absent.
            value = String(reinterpret_cast<const char*>(reader.Take(length)), length);
        }
        if (value.IsNull())
            continue;
        if (key.StartsWith(String(kServerParameterPrefix)))
            serverParameters_[key.Mid(unsigned(prefixLength))] = value;
        else
            values_[key] = value;
    }
}

String CrashConfigFile::Get(const String& key)
{
    return values_[key];
}

String CrashConfigFile::GetServerParameter(const String& name)
{
    return serverParameters_[name];
}

String CrashConfigFile::GetHostProgramDisplayName()
{
    return Get(String("HostProgramDisplayName"));
}

String CrashConfigFile::GetProductDisplayName()
{
    const String display = Get(String("BreakpadProductDisplay"));
    if (!display.IsEmpty())
        return display;
    return Get(String("BreakpadProduct"));
}

void CrashConfigFile::ForEachServerParameter(
    const std::function<void(const String& name, const String& value)>& visit) const
{
    for (const auto& [name, value] : serverParameters_)
        visit(name, value);
}

} // namespace Crash
