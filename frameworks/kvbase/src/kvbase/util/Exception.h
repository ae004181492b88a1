#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>

// Root of every exception of the system: a message and the place of the throw.
// Thrown by value, caught by reference; throw through KV_THROW so the place is recorded.
namespace Exception {

class Base {
public:
    explicit Base(const String& message) : message_(message) {}
    virtual ~Base() = default;

    // Multi-line description: "Base:", the message, then file, line and last system error.
    virtual String What() const;

    void SetLocation(const String& sourceFile, int line, uint32_t lastError);

    const String& Message() const { return message_; }
    const String& SourceFile() const { return sourceFile_; }
    int Line() const { return line_; }
    uint32_t LastError() const { return lastError_; }

private:
    String message_;
    String sourceFile_;
    int line_ = -1;
    uint32_t lastError_ = 0xFFFFFFFFu;
};

uint32_t CurrentSystemError();

// Builds the exception, records the place of the throw and the system error
// read before anything was built (building the message may change it), throws.
template <typename Make> [[noreturn]] void ThrowMade(uint32_t lastError, const char* file, int line, Make make)
{
    auto e = make();
    e.SetLocation(String(file), line, lastError);
    throw e;
}

} // namespace Exception

#define KV_THROW(e) ::Exception::ThrowMade(::Exception::CurrentSystemError(), __FILE__, __LINE__, [&] { return (e); })

namespace Util::Exception {

// A file or folder operation that did not complete.
class FileIO : public ::Exception::Base {
public:
    enum Code {
        FileNotFound = 0,
        OpenError = 1,
        ReadError = 2,
        WriteError = 3,
        CloseError = 4,
        RemoveError = 5,
        RenameError = 6,
        UnexpectedError = 7,
    };
    struct DetailTag {};

    FileIO(const String& message, const String& path, int code, int cError);
    // For folder failures: the folder goes into the detail and the path stays null.
    FileIO(DetailTag, const String& message, const String& detail, int code, int cError);
    FileIO(const String& message, int cError);

    String What() const override;
    String CodeText() const;

    const String& Path() const { return path_; }
    const String& Detail() const { return detail_; }
    int Code() const { return code_; }
    int CError() const { return cError_; }

private:
    String path_;
    String detail_;
    int code_;
    int cError_;
};

// Failure of a binary stream (short read, bad length, closed file).
class DataStreamIO : public ::Exception::Base {
public:
    using Base::Base;
    String What() const override;
};

// Malformed tab-delimited values.
class TabDelimitedValuesParse : public ::Exception::Base {
public:
    using Base::Base;
    String What() const override;
};

} // namespace Util::Exception

namespace Network::Exception {

// An HTTP request that failed; its text is the base text unchanged.
class ConnectionError : public ::Exception::Base {
public:
    using Base::Base;
};

} // namespace Network::Exception

namespace Preset::Exception {

// A preset file that does not have the expected form; its text is the base text.
class Parse : public ::Exception::Base {
public:
    using Base::Base;
};

// A value in a preset that cannot be used.
class Value : public ::Exception::Base {
public:
    using Base::Base;
};

} // namespace Preset::Exception
