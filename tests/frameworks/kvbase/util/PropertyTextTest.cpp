#include "kvbase/util/PropertyHolder.h"
#include "kvbase/util/PropertyTypeRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Std(const String& s) { return s.Data() ? std::string(s.Data(), s.Length()) : std::string(); }

// A registry with the two types a canvas might give: "Bool" as "true"/"false" and "Int" in decimal.
class PropertyTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registry.RegisterType(
            "Bool",
            [](const std::any& v) -> checked_value<String> {
                if (const bool* b = std::any_cast<bool>(&v))
                    return String(*b ? "true" : "false");
                return {};
            },
            [](const String& text) -> checked_value<std::any> {
                if (text == "true")
                    return std::any(true);
                if (text == "false")
                    return std::any(false);
                return {};
            });
        registry.RegisterType(
            "Int",
            [](const std::any& v) -> checked_value<String> {
                if (const int* i = std::any_cast<int>(&v))
                    return String("%1").ArgInt(*i);
                return {};
            },
            [](const String& text) -> checked_value<std::any> {
                try {
                    return std::any(std::stoi(Std(text)));
                } catch (...) {
                    return {};
                }
            });
        // Formatted only: no way back from text.
        registry.RegisterType("Colour", [](const std::any&) -> checked_value<String> { return String("#FF0000"); },
                              nullptr);

        holder.AddProperty("Visible", "Bool", std::any(true), true, true);
        holder.AddProperty("Width", "Int", std::any(10), false, true);
        holder.AddProperty("Cached", "Int", std::any(3), false, false);
        holder.AddProperty("Handle", "Pointer", std::any(0), false, true);
        holder.AddProperty("Empty", "Int", std::any(), false, true);
        holder.AddProperty("Tint", "Colour", std::any(0xFF0000), false, true);
        holder.FindProperty("Visible")->changed.connect([this](const std::any& v) {
            ++changes;
            lastChange = std::any_cast<bool>(v);
        });
    }

    Util::PropertyTypeRegistry registry;
    Util::PropertyHolder holder;
    int changes = 0;
    bool lastChange = true;
};

TEST_F(PropertyTextTest, SerializeAllListsSavedFormattablePropertiesInNameOrder)
{
    std::vector<Util::PropertyTypeRegistry::SerializedProperty> out;
    EXPECT_TRUE(registry.SerializeAll(holder, out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(Std(out[0].name), "Tint");
    EXPECT_EQ(Std(out[0].text), "#FF0000");
    EXPECT_EQ(Std(out[1].name), "Visible");
    EXPECT_EQ(Std(out[1].typeName), "Bool");
    EXPECT_EQ(Std(out[1].text), "true");
    EXPECT_EQ(Std(out[2].name), "Width");
    EXPECT_EQ(Std(out[2].text), "10");
}

TEST_F(PropertyTextTest, UnsavedPropertyIsFormattedButNotToBeStored)
{
    String name, type, text;
    EXPECT_FALSE(registry.SerializeProperty(*holder.FindProperty("Cached"), name, type, text));
    EXPECT_EQ(Std(name), "Cached");
    EXPECT_EQ(Std(text), "3");

    String untouched("keep");
    EXPECT_FALSE(registry.SerializeProperty(*holder.FindProperty("Handle"), untouched, type, text));
    EXPECT_FALSE(registry.SerializeProperty(*holder.FindProperty("Empty"), untouched, type, text));
    EXPECT_EQ(Std(untouched), "keep");
}

TEST_F(PropertyTextTest, DeserializeStoresValueFiresSignalAndMarksStoredData)
{
    EXPECT_TRUE(Util::PropertyHolder::DeserializeProperty(registry, holder, "Visible", "Bool", "false"));
    const auto* visible = holder.FindProperty("Visible");
    EXPECT_FALSE(std::any_cast<bool>(visible->value));
    EXPECT_TRUE(visible->setFromStoredData);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(lastChange);

    // No notification asked for: stored silently.
    EXPECT_TRUE(Util::PropertyHolder::DeserializeProperty(registry, holder, "Width", "Int", "42"));
    EXPECT_EQ(std::any_cast<int>(holder.FindProperty("Width")->value), 42);
    EXPECT_EQ(changes, 1);
}

TEST_F(PropertyTextTest, DeserializeRefusalsLeaveThePropertyUnchanged)
{
    const struct {
        const char* why;
        const char* name;
        const char* type;
        const char* text;
    } cases[] = {
        {"text does not convert", "Width", "Int", "wide"},
        {"unknown type", "Width", "Length", "5"},
        {"type has no way back", "Tint", "Colour", "#00FF00"},
        {"no such property", "Height", "Int", "5"},
        {"registered under another type", "Width", "Bool", "true"},
        {"value type differs from the held one", "Empty", "Int", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(Util::PropertyHolder::DeserializeProperty(registry, holder, c.name, c.type, c.text));
    }
    EXPECT_EQ(std::any_cast<int>(holder.FindProperty("Width")->value), 10);
    EXPECT_FALSE(holder.FindProperty("Width")->setFromStoredData);
    EXPECT_FALSE(holder.FindProperty("Empty")->value.has_value());
    EXPECT_FALSE(holder.FindProperty("Empty")->setFromStoredData);
    EXPECT_EQ(changes, 0);
}

TEST(PropertyHolderTest, StoreValueNeedsTheHeldType)
{
    Util::PropertyHolder holder;
    auto& p = holder.AddProperty("Gain", "Float", std::any(1.0f), true);
    int fired = 0;
    p.changed.connect([&fired](const std::any&) { ++fired; });
    EXPECT_FALSE(Util::PropertyHolder::StoreValue(holder, p, std::any(2.0)));
    EXPECT_FLOAT_EQ(std::any_cast<float>(p.value), 1.0f);
    EXPECT_TRUE(Util::PropertyHolder::StoreValue(holder, p, std::any(0.5f)));
    EXPECT_FLOAT_EQ(std::any_cast<float>(p.value), 0.5f);
    EXPECT_EQ(fired, 1);
}

} // namespace
