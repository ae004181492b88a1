#pragma once

#include "kvbase/util/io/DataStream.h"
#include "kvbase/util/io/File.h"

#include <cstdint>
#include <vector>

namespace Util {

// A stream over a file it owns. Each file error is passed on as a
// Util::Exception::DataStreamIO whose message holds the file error's text;
// after a failure the stream stays usable wherever the file was left.
class FileStream final : public DataStream {
public:
    // Opens the file with Util::File::Open flags.
    FileStream(const String& path, uint32_t openFlags);

    void Close();

    ByteOrder GetByteOrder() const override { return byteOrder_; }
    void SetByteOrder(ByteOrder order) override { byteOrder_ = order; }
    bool GetStringLengthPrefix() const override { return stringLengthPrefix_; }
    void SetStringLengthPrefix(bool on) override { stringLengthPrefix_ = on; }

    FileStream& ReadBytes(std::vector<uint8_t>& bytes) override;
    // After a failure the text holds what it held before.
    FileStream& ReadString(String& text) override;

    FileStream& operator>>(double& value) override;
    FileStream& operator>>(float& value) override;
    FileStream& operator>>(uint32_t& value) override;
    FileStream& operator>>(int32_t& value) override;
    FileStream& operator>>(uint64_t& value) override;
    FileStream& operator>>(int64_t& value) override;
    FileStream& operator>>(uint16_t& value) override;
    FileStream& operator>>(int16_t& value) override;
    FileStream& operator>>(unsigned char& value) override;
    FileStream& operator>>(signed char& value) override;
    FileStream& operator>>(char& value) override;
    FileStream& operator>>(bool& value) override;

    void ReadBytesChecked(uint32_t count, void* destination) override;

    FileStream& WriteBytes(const std::vector<uint8_t>& bytes) override;
    FileStream& WriteString(const String& text) override;

    FileStream& operator<<(double value) override;
    FileStream& operator<<(float value) override;
    FileStream& operator<<(uint32_t value) override;
    FileStream& operator<<(int32_t value) override;
    FileStream& operator<<(uint64_t value) override;
    FileStream& operator<<(int64_t value) override;
    FileStream& operator<<(uint16_t value) override;
    FileStream& operator<<(int16_t value) override;
    FileStream& operator<<(unsigned char value) override;
    FileStream& operator<<(signed char value) override;
    FileStream& operator<<(char value) override;
    FileStream& operator<<(bool value) override;

    void WriteRawBytes(uint32_t count, const void* source) override;

    // The file's end-of-file indicator: set only once a read has tried to pass the end.
    bool AtEnd() const override { return file_.IsAtEnd(); }
    // 0 when the file cannot tell (after Close).
    uint64_t GetPosition() const override;
    uint64_t GetSize() const override;
    void SetPosition(uint64_t position) override;

private:
    template <typename T> FileStream& Extract(T& value);
    template <typename T> FileStream& Insert(T value);

    File file_;
    ByteOrder byteOrder_ = Native;
    bool stringLengthPrefix_ = true;
};

} // namespace Util
