#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace UI {

// Named colours (0xAARRGGBB), alphas, switches and numbers that widgets look up instead of
// hard-coding their look. A product's palette fills them in LoadDefaults, called from its own
// constructor, and marks itself filled. The tables are independent: one name may be in several.
// Copies carry the tables and the filled flag. UI thread only.
class Palette {
public:
    virtual void LoadDefaults() {}
    virtual ~Palette() = default;

    std::optional<uint32_t> GetColor(const String& name) const { return Find(colors_, name); }
    std::optional<uint8_t> GetAlpha(const String& name) const { return Find(alphas_, name); }
    std::optional<bool> GetBool(const String& name) const { return Find(bools_, name); }
    std::optional<int> GetInt(const String& name) const { return Find(ints_, name); }

    void SetColor(const String& name, uint32_t value) { colors_[name] = value; }
    void SetAlpha(const String& name, uint8_t value) { alphas_[name] = value; }
    // An empty value removes the entry.
    void SetBool(const String& name, std::optional<bool> value) { Store(bools_, name, value); }
    void SetInt(const String& name, std::optional<int> value) { Store(ints_, name, value); }

    // Append the names of every entry of a kind, in name order.
    void ListColorNames(std::vector<String>& names) const { List(colors_, names); }
    void ListAlphaNames(std::vector<String>& names) const { List(alphas_, names); }
    void ListBoolNames(std::vector<String>& names) const { List(bools_, names); }
    void ListIntNames(std::vector<String>& names) const { List(ints_, names); }

    bool IsFilled() const { return filled_; }

protected:
    void MarkFilled() { filled_ = true; }

private:
    template <typename T> static std::optional<T> Find(const std::map<String, T>& table, const String& name)
    {
        auto found = table.find(name);
        return found == table.end() ? std::nullopt : std::optional<T>(found->second);
    }
    template <typename T>
    static void Store(std::map<String, T>& table, const String& name, const std::optional<T>& value)
    {
        if (value)
            table[name] = *value;
        else
            table.erase(name);
    }
    template <typename T> static void List(const std::map<String, T>& table, std::vector<String>& names)
    {
        for (const auto& entry : table)
            names.push_back(entry.first);
    }

    std::map<String, uint32_t> colors_;
    std::map<String, uint8_t> alphas_;
    std::map<String, bool> bools_;
    std::map<String, int> ints_;
    bool filled_ = false;
};

} // namespace UI
