#include "kvbase/util/Exception.h"

#include "platform/os/SystemError.h"

namespace Exception {

uint32_t CurrentSystemError()
{
    return static_cast<uint32_t>(Platform::Os::LastSystemError());
}

void Base::SetLocation(const String& sourceFile, int line, uint32_t lastError)
{
    sourceFile_ = sourceFile;
    line_ = line;
    lastError_ = lastError;
}

String Base::What() const
{
    return String("Base:\n\t") + message_ + "\n\t" +
           String("%1 (%2): Thrown, GetLastError(): %3\n").Arg(sourceFile_).ArgInt(line_).ArgUInt(lastError_);
}

} // namespace Exception

namespace Util::Exception {

FileIO::FileIO(const String& message, const String& path, int code, int cError)
    : Base(message), path_(path), code_(code), cError_(cError)
{
}

FileIO::FileIO(DetailTag, const String& message, const String& detail, int code, int cError)
    : Base(message), detail_(detail), code_(code), cError_(cError)
{
}

FileIO::FileIO(const String& message, int cError) : Base(message), code_(UnexpectedError), cError_(cError)
{
}

String FileIO::CodeText() const
{
    static const char* const texts[] = {
        "File not found", "Open error",   "Read error",   "Write error",
        "Close error",    "Remove error", "Rename error", "Unexpected error",
    };
    if (code_ < 0 || code_ > UnexpectedError)
        return String(" Unknown error");
    return String(texts[code_]);
}

String FileIO::What() const
{
    return Base::What() + "\nFileIO:\n" + (detail_.IsEmpty() ? path_ : detail_) + ": " + CodeText();
}

String DataStreamIO::What() const
{
    return Base::What() + "\nDataStreamIO\n";
}

String TabDelimitedValuesParse::What() const
{
    return Base::What() + "\nTabDelimitedValuesParse\n";
}

} // namespace Util::Exception
