#include "kvbase/util/PropertySerializer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

enum class Style { Screen, Disclosure, DisclosureDown, SmallPower, LargePower, Popup, Plain };
const char* const kStyleNames[] = {"Screen", "Disclosure", "Disclosure Down", "Small Power", "Large Power", "Popup",
                                   ""};

// A serializer with "Int" and "UInt" in decimal and a holder like a widget's.
struct SerializerFixture {
    SerializerFixture()
    {
        serializer.RegisterType<int>(
            "Int", [](const int& v) -> checked_value<String> { return String::Number(v); },
            [](const String& text) { return text.ToInt(); });
        serializer.RegisterType<unsigned>(
            "UInt", [](const unsigned& v) -> checked_value<String> { return String::NumberUnsigned(v); },
            [](const String& text) { return text.ToUnsigned(); });
        serializer.RegisterType<unsigned>(
            "Color", [](const unsigned& v) -> checked_value<String> { return String::NumberUnsigned(v, 16); },
            [](const String& text) { return text.ToUnsigned(16); });
        holder.AddProperty<unsigned>("Color", "Color", 0xFFu);
        holder.AddProperty<int>("Offset", "Int", 4);
        holder.AddProperty<int>("Unknown", "Pointer", 0);
    }
    Util::PropertySerializer serializer;
    Util::PropertyHolder holder;
};

TEST(PropertySerializer, ASecondRegistrationOfANameIsRefused)
{
    SerializerFixture f;
    EXPECT_FALSE(f.serializer.RegisterType<float>(
        "Int", [](const float&) -> checked_value<String> { return String("x"); },
        [](const String&) { return checked_value<float>(1.0f); }));
    EXPECT_TRUE(f.serializer.DeserializeProperty(f.holder, "Offset", "Int", "12"));
    EXPECT_EQ(f.holder.GetProperty<int>("Offset"), checked_value<int>(12));
    EXPECT_FALSE(f.serializer.RegisterEnumType<Style>("Int", kStyleNames, 7));
    EXPECT_TRUE(f.serializer.GetEnumValueNames("Int").empty());
}

TEST(PropertySerializer, DeserializingFailsAtEachStepWithItsText)
{
    struct Case {
        const char* name;
        const char* type;
        const char* text;
        const char* diagnostic;
    };
    const Case cases[] = {
        {"Offset", "Point", "1, 2",
         "Could not find deserialization function for property \"Offset\" of type \"Point\""},
        {"Offset", "Int", "x1", "Deserializing property \"Offset\" of type \"Int\" and value \"x1\" failed."},
        {"Missing", "Int", "1", "Could not find property \"Missing\" to serialize"},
        {"Color", "UInt", "12",
         "Deserializing property \"Color\" failed because type \"Color\" does not match specified type \"UInt\" ."},
        {"Offset", "Int", "4294967296",
         "Deserializing property \"Offset\" of type \"Int\" and value \"4294967296\" failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SerializerFixture f;
        String diagnostic;
        EXPECT_FALSE(f.serializer.DeserializeProperty(f.holder, c.name, c.type, c.text, &diagnostic));
        EXPECT_EQ(diagnostic, c.diagnostic);
        EXPECT_EQ(f.holder.GetProperty<int>("Offset"), checked_value<int>(4));
        EXPECT_EQ(f.holder.GetProperty<unsigned>("Color"), checked_value<unsigned>(0xFFu));
        EXPECT_FALSE(f.holder.GetPropertyEntry("Color").second.InLayout);
    }
}

TEST(PropertySerializer, WritesOnlyLayoutValuesAndWritesTheStoredOne)
{
    SerializerFixture f;
    std::vector<Util::PropertySerializer::SerializedProperty> out;
    f.holder.SetProperty<int>("Offset", 9);
    f.serializer.SerializeProperties(f.holder, out);
    EXPECT_TRUE(out.empty());

    ASSERT_TRUE(f.serializer.DeserializeProperty(f.holder, "Color", "Color", "ff00"));
    ASSERT_TRUE(f.serializer.DeserializeProperty(f.holder, "Offset", "Int", "-2"));
    EXPECT_EQ(f.holder.GetProperty<int>("Offset"), checked_value<int>(9)); // code set it: stays
    f.holder.SetProperty<unsigned>("Color", 1u);
    f.serializer.SerializeProperties(f.holder, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].name, "Color");
    EXPECT_EQ(out[0].typeName, "Color");
    EXPECT_EQ(out[0].text, "FF00");
    EXPECT_EQ(out[1].name, "Offset");
    EXPECT_EQ(out[1].text, "-2");

    // A type without a writer, or a value it cannot write: nothing, outputs untouched.
    String name = "n", type = "t", text = "x";
    EXPECT_FALSE(
        f.serializer.SerializeProperty("Unknown", f.holder.GetPropertyEntry("Unknown").second, name, type, text));
    Util::PropertyEntry wrong;
    wrong.TypeName = String("Int");
    wrong.StoredValue = 1.5f;
    EXPECT_FALSE(f.serializer.SerializeProperty("Wrong", wrong, name, type, text));
    EXPECT_EQ(name, "n");
    EXPECT_EQ(text, "x");
}

TEST(PropertySerializer, EnumerationsReadAnyCaseAndWriteAsRegistered)
{
    SerializerFixture f;
    int calls = 0;
    EXPECT_TRUE(f.serializer.AddEnumProperty<Style>(f.holder, "Style", kStyleNames, 7, "Style", Style::Popup,
                                                    [&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f.serializer.GetEnumValueNames("Style").size(), 7u);

    struct Case {
        const char* text;
        bool read;
        Style value;
    };
    const Case cases[] = {
        {"disclosure DOWN", true, Style::DisclosureDown},
        {"", true, Style::Plain},
        {" Popup", false, Style::Popup},
        {"Screens", false, Style::Popup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        f.holder.SetStoredValue("Style", Style::Popup);
        EXPECT_EQ(f.serializer.DeserializeProperty(f.holder, "Style", "Style", c.text), c.read);
        EXPECT_EQ(f.holder.GetProperty<Style>("Style"), checked_value<Style>(c.value));
    }
    String name, type, text;
    f.holder.SetStoredValue("Style", Style::SmallPower);
    EXPECT_TRUE(f.serializer.SerializeProperty("Style", f.holder.GetPropertyEntry("Style").second, name, type, text));
    EXPECT_EQ(text, "Small Power");
    f.holder.SetStoredValue("Style", static_cast<Style>(7));
    EXPECT_FALSE(f.serializer.SerializeProperty("Style", f.holder.GetPropertyEntry("Style").second, name, type, text));

    // A second widget of the same class registers nothing and still gets its property.
    Util::PropertyHolder other;
    EXPECT_TRUE(f.serializer.AddEnumProperty<Style>(other, "Style", kStyleNames, 2, "Style", Style::Screen, [] {}));
    EXPECT_EQ(f.serializer.GetEnumValueNames("Style").size(), 7u);
}

} // namespace
