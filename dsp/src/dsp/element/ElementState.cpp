/*
 * Turns an element's parameters into a byte blob and back, compares a blob with the live values,
 * and moves the persistence-1 parameters to and from a settings store. Saving, loading and
 * comparing share one walk, ForEachSavedValue, so the three agree on order, widths and positions.
 * The blob carries nothing to identify a value, so a change to the order or width of a saved
 * parameter shifts what follows it. Live values are read and written on the UI side. LoadState
 * wraps its reading in an update bracket on the element.
 */
#include "dsp/element/ElementState.h"

#include "dsp/element/ChangeOrigin.h"
#include "dsp/element/ElementParam.h"

#include "kvbase/util/io/ConfigFile.h"

#include <cmath>
#include <cstring>
#include <type_traits>
#include <variant>
#include <vector>

namespace DSP {

namespace {

constexpr int32_t kSideUI = ChangeOrigin::kSideUI;
constexpr int32_t kOriginUser = ChangeOrigin::kTagUser;
constexpr int32_t kOriginStateRestore = ChangeOrigin::kTagStateRestore;
constexpr uint64_t kLengthBytes = 4;

// Gathers the call operators of several lambdas in one object, so std::visit picks the lambda
// whose parameter type matches the variant's current handle.
template <typename... F> struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F> Overloaded(F...) -> Overloaded<F...>;

// In this code 0 puts a parameter in the blob and 1 in the settings store; any other value is
// skipped by both.
template <typename Param> int32_t PersistenceOf(const Param& param)
{
    return param.GetInfo().persistence;
}

// Calls f(name, handle) for each parameter in name order.
template <typename F> void ForEachParam(Element& element, F&& f)
{
    for (const auto& [key, entry] : element.GetParamMap()) {
        const String& name = key; // a named reference: older clang refuses to capture a binding
        std::visit([&](const auto& param) { f(name, param); }, entry);
    }
}

// The blob's value type of a handle: float, bool or uint32.
template <typename Param> using ValueOf = std::remove_cvref_t<decltype(std::declval<const Param&>().GetValue(0))>;

template <typename T> void PutValue(uint8_t* at, T value)
{
    if constexpr (std::is_same_v<T, bool>) {
        *at = value ? 1 : 0;
    } else {
        // Copied bytewise because values are packed without padding: after a one-byte bool at
        // position 0 a float starts at position 1, where a direct float access would be
        // misaligned.
        std::memcpy(at, &value, sizeof(T));
    }
}

template <typename T> T GetValueAt(const uint8_t* at)
{
    if constexpr (std::is_same_v<T, bool>) {
        // Any non-zero byte reads as true. Copying the raw byte into a bool would be undefined for
        // values other than 0 and 1.
        return *at != 0;
    } else {
        T value;
        std::memcpy(&value, at, sizeof(T));
        return value;
    }
}

template <typename T> constexpr uint32_t kValueBytes = std::is_same_v<T, bool> ? 1 : 4;

// Whether count bytes fit at position in a blob of size bytes, without wrapping.
bool Fits(uint64_t position, uint64_t count, uint64_t size)
{
    // The first test guards the subtraction, which would wrap if position were past size. With
    // position 10, count 4 and size 12, only 2 bytes are left, so the answer is false.
    return position <= size && count <= size - position;
}

// Calls f(handle, position) for each saved (persistence-0) parameter in blob order, with
// the position of its value; answers the position after the last value, or nothing when a
// value would not fit in size bytes (the walk stops there).
template <typename F> checked_value<uint64_t> ForEachSavedValue(Element& element, uint32_t size, F&& f)
{
    uint64_t position = 0;
    bool fits = true;
    ForEachParam(element, [&](const String&, const auto& param) {
        using T = ValueOf<std::remove_cvref_t<decltype(param)>>;
        // Returning leaves this one call, not the walk, so the flag must turn away the later
        // parameters too. Otherwise, with 3 bytes left, a float would fail and a following bool
        // would still be accepted at the wrong position.
        if (!fits || PersistenceOf(param) != 0)
            return;
        if (!Fits(position, kValueBytes<T>, size)) {
            fits = false;
            return;
        }
        f(param, position);
        position += kValueBytes<T>;
    });
    if (!fits)
        return {};
    return position;
}

// True only when size is exactly what the blob needs: a float, a bool and 10 extra bytes take 4 +
// 1 + 4 + 10 = 19. On false the buffer may already be partly or wholly written, so its content
// must not be used.
bool WriteBlob(Element& element, uint8_t* out, uint32_t size, bool defaults)
{
    const checked_value<uint64_t> end = ForEachSavedValue(element, size, [&](const auto& param, uint64_t at) {
        using T = ValueOf<std::remove_cvref_t<decltype(param)>>;
        PutValue<T>(out + at, defaults ? param.GetDefaultValue() : param.GetValue(kSideUI));
    });
    if (!end)
        return false;
    const uint64_t position = *end;
    // The default blob takes the cached extra bytes, not the current ones. The size and the write
    // below must come from the same source, or the length field would not match the bytes after
    // it.
    const uint32_t extra = defaults ? element.GetCachedExtraBytesSize() : element.GetExtraBytesSize();
    if (!Fits(position, kLengthBytes, size))
        return false;
    PutValue<uint32_t>(out + position, extra);
    if (!Fits(position + kLengthBytes, extra, size))
        return false;
    if (extra != 0) {
        if (defaults)
            element.WriteCachedExtraBytes(out + position + kLengthBytes, extra);
        else
            element.WriteExtraBytes(out + position + kLengthBytes, extra);
    }
    return size == position + kLengthBytes + extra;
}

bool ReadBlob(Element& element, const uint8_t* in, uint32_t size)
{
    // Values read before a blob that ends early stay set.
    const checked_value<uint64_t> end = ForEachSavedValue(element, size, [&](const auto& param, uint64_t at) {
        using T = ValueOf<std::remove_cvref_t<decltype(param)>>;
        // The restore tag marks the change as coming from a saved state, unlike
        // LoadPersistentParams, which uses the user tag.
        param.SetValue(kSideUI, GetValueAt<T>(in + at), kOriginStateRestore, kSideUI);
    });
    if (!end || !Fits(*end, kLengthBytes, size))
        return false;
    const uint64_t position = *end;
    const uint32_t extra = GetValueAt<uint32_t>(in + position);
    // Compared in 64 bits against what is left: a forged length must not wrap
    // past the check and send the reader beyond the blob.
    if (!Fits(position + kLengthBytes, extra, size))
        return false;
    // With a length of 0 the element is not called at all, so its extra state stays as it was.
    if (extra != 0)
        element.ReadExtraBytes(in + position + kLengthBytes, extra);
    // Left-over bytes make the answer false, although the values and extra bytes have been applied
    // by then.
    return size == position + kLengthBytes + extra;
}

// The type word of the settings key and the store calls of each type.
float LoadStored(Util::ConfigFile& store, const String& key, float fallback)
{
    return store.GetFloat(key, fallback);
}
bool LoadStored(Util::ConfigFile& store, const String& key, bool fallback)
{
    return store.GetBool(key, fallback);
}
uint32_t LoadStored(Util::ConfigFile& store, const String& key, uint32_t fallback)
{
    // The store keeps signed integers, so enum values are cast both ways. The round trip loses
    // nothing: 0xFFFFFFFF is stored as -1 and comes back as 0xFFFFFFFF.
    return static_cast<uint32_t>(store.GetInt(key, static_cast<int32_t>(fallback)));
}
void SaveStored(Util::ConfigFile& store, const String& key, float value)
{
    store.SetFloat(key, value);
}
void SaveStored(Util::ConfigFile& store, const String& key, bool value)
{
    store.SetBool(key, value);
}
void SaveStored(Util::ConfigFile& store, const String& key, uint32_t value)
{
    store.SetInt(key, static_cast<int32_t>(value));
}

// The word becomes part of the settings key, so changing one would leave values saved under the
// old key unfound.
template <typename T> const char* TypeWord()
{
    if constexpr (std::is_same_v<T, float>)
        return "Float";
    else if constexpr (std::is_same_v<T, bool>)
        return "Bool";
    else
        return "Enum";
}

} // namespace

void Element::VisitParams(Element& element, Element::ParamVisitor& visitor)
{
    for (const auto& [key, entry] : element.GetParamMap()) {
        const String& name = key; // a named reference: older clang refuses to capture a binding
        std::visit(Overloaded {
                       [&](const ElementParam<float>& param) { visitor.VisitFloat(name, param); },
                       [&](const ElementParam<bool>& param) { visitor.VisitBool(name, param); },
                       [&](const ElementParamEnum& param) { visitor.VisitEnum(name, param); },
                   },
                   entry);
    }
}

// These three sizes must match kValueBytes, which drives the actual walk; a mismatch would make
// SaveState reject a buffer sized by GetStateSize.
uint32_t Element::GetParamStateSize(const ElementParam<float>& param)
{
    return PersistenceOf(param) == 0 ? 4 : 0;
}
uint32_t Element::GetParamStateSize(const ElementParam<bool>& param)
{
    return PersistenceOf(param) == 0 ? 1 : 0;
}
uint32_t Element::GetParamStateSize(const ElementParamEnum& param)
{
    return PersistenceOf(param) == 0 ? 4 : 0;
}

uint32_t Element::GetParamsStateSize(Element& element)
{
    uint32_t size = 0;
    ForEachParam(element, [&](const String&, const auto& param) { size += GetParamStateSize(param); });
    return size;
}

// The 4 bytes of the length field count even without extra bytes, so an element with nothing to
// save still has a 4-byte state. The size can change with the extra bytes, so ask for it right
// before saving.
uint32_t Element::GetStateSize(Element& element)
{
    return GetParamsStateSize(element) + element.GetExtraBytesSize() + 4;
}

bool Element::SaveState(Element& element, void* buffer, uint32_t size)
{
    return WriteBlob(element, static_cast<uint8_t*>(buffer), size, false);
}

// The size must count the cached extra bytes, whereas GetStateSize counts the current ones.
bool Element::SaveDefaultState(Element& element, void* buffer, uint32_t size)
{
    return WriteBlob(element, static_cast<uint8_t*>(buffer), size, true);
}

bool Element::LoadState(Element& element, const void* data, uint32_t size)
{
    element.BeginUpdate();
    bool result = false;
    try {
        result = ReadBlob(element, static_cast<const uint8_t*>(data), size);
    } catch (...) {
        // EndUpdate must match BeginUpdate on this path too, since reading calls into the element
        // and may throw; the caller still gets the exception.
        element.EndUpdate();
        throw;
    }
    element.EndUpdate();
    return result;
}

// Empty means the blob does not fit this element's layout, false that something differs, true that
// all saved values and extra bytes match. Nothing in the element is set.
checked_value<bool> Element::CompareState(Element& element, const void* data, uint32_t size, float tolerance)
{
    const auto* in = static_cast<const uint8_t*>(data);
    bool equal = true;
    const checked_value<uint64_t> end = ForEachSavedValue(element, size, [&](const auto& param, uint64_t at) {
        using T = ValueOf<std::remove_cvref_t<decltype(param)>>;
        const T stored = GetValueAt<T>(in + at);
        const T current = param.GetValue(kSideUI);
        // The tolerance is inclusive and applies to floats alone. A NaN on either side fails the
        // comparison and counts as a difference. After a difference the walk goes on, because its
        // end position is still needed to tell a malformed blob from a different one.
        if constexpr (std::is_same_v<T, float>)
            equal = equal && std::fabs(current - stored) <= tolerance;
        else
            equal = equal && current == stored;
    });
    if (!end || !Fits(*end, kLengthBytes, size))
        return {};
    const uint64_t position = *end;
    const uint32_t extra = GetValueAt<uint32_t>(in + position);
    if (!Fits(position + kLengthBytes, extra, size) || position + kLengthBytes + extra != size)
        return {};
    // A pool, a sample path or a route lives in the extra bytes: a host must see it changed.
    if (equal && extra != element.GetExtraBytesSize())
        return false;
    if (equal && extra != 0) {
        // The element can only write its extra bytes out, so they go to a temporary buffer for
        // comparing. The lengths are known to be equal here, so both sides hold extra bytes.
        std::vector<uint8_t> current(extra);
        element.WriteExtraBytes(current.data(), extra);
        equal = std::memcmp(current.data(), in + position + kLengthBytes, extra) == 0;
    }
    return equal;
}

// Element "EQ", word "Float" and parameter "Low/Mid" give "Params.EQ.Float.Low-Mid". The
// replacement runs on the joined key, so slashes in the element name change too, and names
// differing only in '/' and '-' share a key.
String FormatPersistentParamKey(const String& elementName, const String& typeWord, const String& paramName)
{
    return String("%1.%2.%3.%4")
        .Arg(String("Params"))
        .Arg(elementName)
        .Arg(typeWord)
        .Arg(paramName)
        .ReplaceChar('/', '-')
        .ReplaceChar('\\', '-');
}

void Element::LoadPersistentParams(const String& elementName, Element& element, Util::ConfigFile& store)
{
    ForEachParam(element, [&](const String& name, const auto& param) {
        using T = ValueOf<std::remove_cvref_t<decltype(param)>>;
        if (PersistenceOf(param) != 1)
            return;
        const String key = FormatPersistentParamKey(elementName, String(TypeWord<T>()), name);
        // The default goes in as the fallback, not the current value, so loading does not keep
        // what the parameter held before. The cast to T selects the LoadStored overload for the
        // type.
        const T value = LoadStored(store, key, static_cast<T>(param.GetDefaultValue()));
        param.SetValue(kSideUI, value, kOriginUser, kSideUI);
    });
}

void Element::SavePersistentParams(const String& elementName, Element& element, Util::ConfigFile& store)
{
    ForEachParam(element, [&](const String& name, const auto& param) {
        using T = ValueOf<std::remove_cvref_t<decltype(param)>>;
        if (PersistenceOf(param) != 1)
            return;
        const String key = FormatPersistentParamKey(elementName, String(TypeWord<T>()), name);
        // Values equal to their default are written as well, so a later change of the default does
        // not affect settings already saved.
        SaveStored(store, key, static_cast<T>(param.GetValue(kSideUI)));
    });
}

} // namespace DSP
