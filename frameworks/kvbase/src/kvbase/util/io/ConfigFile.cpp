/*
 * Typed settings are turned into registry values below one root key, and each call works with a
 * key of its own. A getter splits its name into key path and value name, converts both to UTF-16,
 * opens the key, checks the type of the value found and decodes its little-endian bytes. A setter
 * encodes its value first and then follows the same path, with Key::Create in place of Key::Open.
 * A failed step gives an empty optional or false, which the getters with a default turn into that
 * default. Beyond the root and the hive no state is kept, so calls need no order among themselves.
 */
#include "kvbase/util/io/ConfigFile.h"

#include "platform/os/CodePage.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <string>

namespace Util {

namespace {

using Platform::Registry::Access;
using Platform::Registry::Key;
using Platform::Registry::Value;
using Platform::Registry::ValueType;

// Stands for the literal slash "\/" while a path is split; it cannot occur in names.
constexpr char Placeholder = '\x07';

// The longest name a listing takes, in 16-bit units with the terminating 0.
constexpr size_t ListNameBufferUnits = 1024;

// A null Data() is swapped for "" so that std::string is not built from a null pointer. The length
// is passed explicitly, so zero bytes inside the text survive.
std::string ToStd(const String& text)
{
    return std::string(text.Data() ? text.Data() : "", text.Length());
}

String FromStd(const std::string& text)
{
    return String(text.c_str(), static_cast<unsigned>(text.size()));
}

// Each match shrinks to one character and the search resumes just after it, so a replacement is
// not scanned again.
void ReplaceAll(std::string& text, const std::string& from, char to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
        text.replace(at, from.size(), 1, to);
}

void ReplaceChar(std::string& text, char from, char to)
{
    for (char& c : text)
        if (c == from)
            c = to;
}

// Step one and two of splitting: literal slashes hidden, every separator a slash.
std::string Normalised(const String& text)
{
    std::string result = ToStd(text);
    // Literal slashes must be hidden before the backslashes change; the other way round, "\/"
    // would become two separators. The text a\/b\c ends as a, the placeholder, b/c.
    ReplaceAll(result, "\\/", Placeholder);
    ReplaceChar(result, '\\', '/');
    return result;
}

// The root followed by a level path, with a slash between them unless the root ends with one.
std::string Below(const std::string& root, const std::string& levels)
{
    // An empty root gets the slash too, so the levels "a/b" below it become "/a/b".
    if (root.empty() || root.back() != '/')
        return root + "/" + levels;
    return root + levels;
}

// A normalised key path turned into registry form: backslash separators, literal slashes back.
std::string RegistryForm(std::string key)
{
    // Separators go first: a literal slash restored before this step would be turned into a
    // backslash with the rest.
    ReplaceChar(key, '/', '\\');
    ReplaceChar(key, Placeholder, '/');
    return key;
}

std::pair<std::string, std::string> Split(const String& root, const String& name)
{
    const std::string normalRoot = Normalised(root);
    const std::string normalName = Normalised(name);
    const size_t slash = normalName.rfind('/');
    std::string key = normalRoot;
    std::string value = normalName;
    if (slash != std::string::npos) {
        key = Below(normalRoot, normalName.substr(0, slash));
        value = normalName.substr(slash + 1);
    }
    ReplaceChar(value, Placeholder, '/');
    return {RegistryForm(key), value};
}

// Both halves of a split name, held in the encoding that the registry calls take.
struct WidePath {
    std::u16string key;
    std::u16string value;
};

// Key path and value name in UTF-16; nothing when either is not valid UTF-8.
std::optional<WidePath> SplitWide(const String& root, const String& name)
{
    const auto [key, value] = Split(root, name);
    auto wideKey = Platform::Os::Utf8ToUtf16(key);
    auto wideValue = Platform::Os::Utf8ToUtf16(value);
    if (!wideKey || !wideValue)
        return std::nullopt;
    return WidePath {std::move(*wideKey), std::move(*wideValue)};
}

// Finds a value whatever its type, which CopyValue relies on; the typed getters add their type
// check in ReadTyped. Bad UTF-8 in the path and a key that does not open look the same to the
// caller as a missing value.
std::optional<Value> Read(const String& root, ConfigFile::Hive hive, const String& name)
{
    const auto path = SplitWide(root, name);
    if (!path)
        return std::nullopt;
    const auto key = Key::Open(hive, path->key, Access::Read);
    if (!key)
        return std::nullopt;
    return key->QueryValue(path->value);
}

// The bytes are handed on exactly as given, so callers must already have encoded them for the
// type. False covers a path that is not valid UTF-8, a key that cannot be had and a value that
// cannot be set.
bool Write(const String& root, ConfigFile::Hive hive, const String& name, ValueType type, const void* data, size_t size)
{
    const auto path = SplitWide(root, name);
    if (!path)
        return false;
    const auto key = Key::Create(hive, path->key);
    return key && key->SetValue(path->value, type, data, size);
}

// A value of the type, of the exact size when one is given.
std::optional<std::vector<uint8_t>> ReadTyped(const String& root, ConfigFile::Hive hive, const String& name,
                                              ValueType type, size_t exactSize = 0)
{
    auto value = Read(root, hive, name);
    // An exact size of 0 switches the size test off, so even an empty value passes. With 4, a
    // RegDword holding 3 bytes is treated as missing.
    if (!value || value->type != type || (exactSize != 0 && value->data.size() != exactSize))
        return std::nullopt;
    return std::move(value->data);
}

// Bytes 34 12 with count 2 give 0x1234, and the upper bytes of the result stay 0. Count must not
// exceed sizeof(T), or the shift would leave the type's width. The cast comes before the shift so
// that 64-bit values keep their upper half.
template <typename T> T FromLittleEndian(const uint8_t* bytes, size_t count)
{
    T result = 0;
    for (size_t i = 0; i < count; ++i)
        result |= static_cast<T>(bytes[i]) << (8 * i);
    return result;
}

// The inverse of FromLittleEndian: 0x12345678 becomes 78 56 34 12, whatever the byte order of the
// machine.
template <typename T> std::vector<uint8_t> ToLittleEndian(T value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

// The bool, int and unsigned getters share this form, so a value stored through one can be read
// through another: SetInt with -1 reads back as 4294967295 from GetUInt.
checked_value<uint32_t> ReadDword(const String& root, ConfigFile::Hive hive, const String& name)
{
    const auto data = ReadTyped(root, hive, name, ValueType::RegDword, 4);
    if (!data)
        return {};
    return FromLittleEndian<uint32_t>(data->data(), 4);
}

bool WriteDword(const String& root, ConfigFile::Hive hive, const String& name, uint32_t value)
{
    const auto bytes = ToLittleEndian(value);
    return Write(root, hive, name, ValueType::RegDword, bytes.data(), bytes.size());
}

// The member pointer selects sub-keys or values, so both listings share the path building and the
// name conversion.
template <typename List>
void ListNames(const String& root, ConfigFile::Hive hive, const String& keyPath, std::vector<String>& result, List list)
{
    // Emptied before a step can fail, so each early return leaves an empty list instead of old
    // names.
    result.clear();
    std::string path = Normalised(root);
    if (!keyPath.IsEmpty())
        path = Below(path, Normalised(keyPath));
    const auto widePath = Platform::Os::Utf8ToUtf16(RegistryForm(path));
    if (!widePath)
        return;
    const auto key = Key::Open(hive, *widePath, Access::Read);
    std::vector<std::u16string> names;
    if (!key || !(key.get()->*list)(names))
        return;
    for (const std::u16string& name : names) {
        // A name that does not fit the listing's buffer ends the listing.
        if (name.size() >= ListNameBufferUnits)
            break;
        const auto text = Platform::Os::Utf16ToUtf8(name);
        // A name that does not convert still takes its place, as an empty String, so later names
        // keep their index.
        result.push_back(text ? FromStd(*text) : String());
    }
}

} // namespace

ConfigFile::ConfigFile(const String& root) : ConfigFile(root, Hive::CurrentUser)
{
}

ConfigFile::ConfigFile(const String& root, Hive hive) : hive_(hive)
{
    std::string stored = ToStd(root);
    // Only the form that GetRoot returns is settled here; Split and ListNames normalise the root
    // again on each call.
    ReplaceChar(stored, '/', '\\');
    root_ = FromStd(stored);
}

ConfigFile::~ConfigFile() = default;

String ConfigFile::GetRoot() const
{
    return root_;
}

void ConfigFile::ListKeys(std::vector<String>& result, const String& keyPath) const
{
    ListNames(root_, hive_, keyPath, result, &Key::ListSubKeys);
}

void ConfigFile::ListValues(std::vector<String>& result, const String& keyPath) const
{
    ListNames(root_, hive_, keyPath, result, &Key::ListValues);
}

String ConfigFile::GetString(const String& name, const String& defaultValue) const
{
    const auto data = ReadTyped(root_, hive_, name, ValueType::RegSz);
    if (!data)
        return defaultValue;
    // A value of zero bytes is present, so it answers an empty text and not the default.
    if (data->empty())
        return String("");
    // The text ends at its first 0 unit or, when it was stored without one,
    // at the last whole unit.
    std::u16string text;
    for (size_t i = 0; i + 1 < data->size(); i += 2) {
        // The low byte comes first: 41 00 is the unit 0x0041, "A".
        const auto unit = static_cast<char16_t>((*data)[i] | ((*data)[i + 1] << 8));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    // Units that do not form valid UTF-16 count as a missing value.
    const auto utf8 = Platform::Os::Utf16ToUtf8(text);
    return utf8 ? FromStd(*utf8) : defaultValue;
}

// Stored as little-endian UTF-16 with a closing 0 unit, so "A" takes the four bytes 41 00 00 00. A
// 0 unit inside the text is written as well, but GetString stops reading there.
bool ConfigFile::SetString(const String& name, const String& value)
{
    const auto text = Platform::Os::Utf8ToUtf16(ToStd(value));
    if (!text)
        return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(2 * (text->size() + 1));
    for (char16_t unit : *text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return Write(root_, hive_, name, ValueType::RegSz, bytes.data(), bytes.size());
}

// A float is kept as its raw bits in a RegBinary value. An empty value gives 0.0 and not the
// default, and bytes after the fourth are ignored.
float ConfigFile::GetFloat(const String& name, float defaultValue) const
{
    const auto data = ReadTyped(root_, hive_, name, ValueType::RegBinary);
    if (!data)
        return defaultValue;
    // Missing bytes of a shorter value count as 0.
    return std::bit_cast<float>(FromLittleEndian<uint32_t>(data->data(), std::min<size_t>(data->size(), 4)));
}

void ConfigFile::SetFloat(const String& name, float value)
{
    // 1.0f has the bits 0x3F800000 and is stored as 00 00 80 3F.
    const auto bytes = ToLittleEndian(std::bit_cast<uint32_t>(value));
    Write(root_, hive_, name, ValueType::RegBinary, bytes.data(), bytes.size());
}

bool ConfigFile::GetBool(const String& name, bool defaultValue) const
{
    const auto value = ReadDword(root_, hive_, name);
    // Every non-zero number counts as true, although SetBool writes only 0 and 1.
    return value ? *value != 0 : defaultValue;
}

bool ConfigFile::SetBool(const String& name, bool value)
{
    return WriteDword(root_, hive_, name, value ? 1 : 0);
}

int32_t ConfigFile::GetInt(const String& name, int32_t defaultValue) const
{
    const auto value = ReadDword(root_, hive_, name);
    // The cast keeps the bits, so a stored 0xFFFFFFFF is -1.
    return value ? static_cast<int32_t>(*value) : defaultValue;
}

bool ConfigFile::SetInt(const String& name, int32_t value)
{
    return WriteDword(root_, hive_, name, static_cast<uint32_t>(value));
}

// Only a RegQword of 8 bytes is accepted; a RegDword under the same name is not widened and
// answers the default.
uint64_t ConfigFile::GetUInt64(const String& name, uint64_t defaultValue) const
{
    const auto data = ReadTyped(root_, hive_, name, ValueType::RegQword, 8);
    return data ? FromLittleEndian<uint64_t>(data->data(), 8) : defaultValue;
}

bool ConfigFile::SetUInt64(const String& name, uint64_t value)
{
    const auto bytes = ToLittleEndian(value);
    return Write(root_, hive_, name, ValueType::RegQword, bytes.data(), bytes.size());
}

uint32_t ConfigFile::GetUInt(const String& name, uint32_t defaultValue) const
{
    return ReadDword(root_, hive_, name).ValueOr(defaultValue);
}

bool ConfigFile::SetUInt(const String& name, uint32_t value)
{
    return WriteDword(root_, hive_, name, value);
}

// A missing value and a stored empty one both leave the vector empty, so the caller cannot tell
// them apart.
void ConfigFile::GetBinary(const String& name, std::vector<uint8_t>& data) const
{
    auto value = ReadTyped(root_, hive_, name, ValueType::RegBinary);
    if (value)
        data = std::move(*value);
    else
        data.clear();
}

bool ConfigFile::SetBinary(const String& name, const std::vector<uint8_t>& data)
{
    return SetBinary(name, data.data(), data.size());
}

bool ConfigFile::SetBinary(const String& name, const void* data, size_t size)
{
    return Write(root_, hive_, name, ValueType::RegBinary, data, size);
}

bool ConfigFile::DeleteValue(const String& name)
{
    const auto path = SplitWide(root_, name);
    if (!path)
        return false;
    // Uses Key::Open where the setters use Key::Create; a key that does not open answers false.
    const auto key = Key::Open(hive_, path->key, Access::Write);
    return key && key->DeleteValue(path->value);
}

// The last level is taken as a sub-key name here, not a value name: "a/b" opens a below the root
// and deletes b from it.
bool ConfigFile::DeleteKey(const String& name)
{
    const auto path = SplitWide(root_, name);
    if (!path)
        return false;
    const auto parent = Key::Open(hive_, path->key, Access::Write);
    return parent && parent->DeleteSubKey(path->value);
}

// Skips the typed getters so that type and bytes arrive unchanged. When the source has no such
// value, the one here is left as it is.
void ConfigFile::CopyValue(const String& name, const ConfigFile& source)
{
    const auto value = Read(source.root_, source.hive_, name);
    if (value)
        Write(root_, hive_, name, value->type, value->data.data(), value->data.size());
}

void ConfigFile::Flush()
{
}

// The same split the accessors use, but without the UTF-16 step, so invalid UTF-8 is returned
// instead of refused.
std::pair<String, String> ConfigFile::SplitPath(const String& root, const String& name)
{
    const auto [key, value] = Split(root, name);
    return {FromStd(key), FromStd(value)};
}

} // namespace Util
