/*
 * Checks how layout text becomes typed property values and how those values become text again.
 * Text goes through the canvas's serializer into a property holder, and the tests look at the
 * stored value, the text written back, or the refusal. Further tests cover the protection of
 * built-in types, which value is saved once code has changed a property, and number formatting
 * under a comma locale. Each test builds its own canvas and holder, so no property state carries
 * over.
 */
#include "ui/core/PropertyTypes.h"

#include "kvbase/util/PropertySerializer.h"
#include "kvbase/util/ValueRange.h"
#include "platform/os/TestLocales.h"
#include "ui/core/Canvas.h"
#include "ui/core/Geometry.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using UI::Point;
using UI::Rect;
using UI::Size;

// A canvas's serializer and a holder with one property of each built-in type, named after it.
struct Conversions : TestHive::Private {
    Conversions()
    {
        holder.AddProperty<int>("Int", "Int", 0);
        holder.AddProperty<unsigned>("UInt", "UInt", 0u);
        holder.AddProperty<Point>("Point", "Point", Point {});
        holder.AddProperty<Size>("Size", "Size", Size {});
        holder.AddProperty<Rect>("Rect", "Rect", Rect {});
        // These four types all store a String. Starting from "x" makes reading an empty text a
        // visible change, which the {"String", "", ""} case depends on.
        for (const char* text : {"String", "KeyPath", "Image", "CommandID"})
            holder.AddProperty<String>(text, text, String("x"));
        holder.AddProperty<float>("Float", "Float", 0.0f);
        holder.AddProperty<bool>("Bool", "Bool", false);
        holder.AddProperty<value_range<float>>("Float Range", "Float Range", value_range<float> {});
        holder.AddProperty<unsigned>("Color", "Color", 0xFF000000u);
    }

    // The text written back after reading text, or nothing when the read fails.
    checked_value<String> RoundTrip(const char* type, const char* text)
    {
        // The holder names each property after its type, so one argument serves as both property
        // name and type name.
        if (!canvas.GetPropertySerializer().DeserializeProperty(holder, type, type, text))
            return {};
        String name, typeName, written;
        // The entry is passed straight from the holder; name and typeName are filled in too, but
        // only the value's text matters here.
        canvas.GetPropertySerializer().SerializeProperty(type, holder.GetPropertyEntry(type).second, name, typeName,
                                                         written);
        return written;
    }

    UI::Canvas canvas {"Test"};
    Util::PropertyHolder holder;
};

TEST(PropertyTypes, ReadAndWriteEachBuiltInType)
{
    struct Case {
        const char* type;
        const char* text;
        const char* written; // null: refused
    };
    // Integers must fit their type: 2147483648 is one above the int maximum and is refused. A Rect
    // is refused when its far edge does not fit: 2147483647 + 2 - 1 overflows. A single Float
    // takes a comma as its decimal sign, so "0,5" is 0.5, whereas in a Float Range the comma
    // separates the two ends, so "-0,0" is a pair. Range ends given in falling order are swapped.
    // Strings keep their blanks, while Int drops them and Bool refuses them.
    const Case cases[] = {
        {"Int", "-42", "-42"},
        {"Int", " 7 ", "7"},
        {"Int", "2147483648", nullptr},
        {"Int", "1.5", nullptr},
        {"UInt", "4294967295", "4294967295"},
        {"UInt", "4294967296", nullptr},
        {"UInt", "-1", nullptr},
        {"Point", "-110,11", "-110, 11"},
        {"Point", "-110, 11", "-110, 11"},
        {"Point", "1, 2, 3", nullptr},
        {"Point", "1", nullptr},
        {"Point", "1,,2", nullptr},
        {"Size", "20, 10", "20, 10"},
        {"Size", "20;10", nullptr},
        {"Rect", "10, 5, 20, 10", "10, 5, 20, 10"},
        {"Rect", "10, 5, 20", nullptr},
        {"Rect", "2147483647, 0, 2, 1", nullptr},
        {"String", "", ""},
        {"Image", "UI/png/Skin/Buttons/download_btn_up.png", "UI/png/Skin/Buttons/download_btn_up.png"},
        {"CommandID", " a, b ", " a, b "},
        {"Float", "2", "2.000000"},
        {"Float", "0,5", "0.500000"},
        {"Float", "2x", nullptr},
        {"Float", "nan", nullptr},
        {"Bool", "True", "true"},
        {"Bool", "FALSE", "false"},
        {"Bool", " true", nullptr},
        {"Bool", "yes", nullptr},
        {"Float Range", "5, 1", "1.000000, 5.000000"},
        {"Float Range", "1.5,2", "1.500000, 2.000000"},
        {"Float Range", "1", nullptr},
        {"Float Range", "-0,0", "-0.000000, 0.000000"},
        {"Color", "FF0000", "FF0000"},
        {"Color", "#ff0000.80", "FF0000.80"},
        {"Color", "FF000080", nullptr},
        {"Color", "F00", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " \"" << c.text << "\"");
        // A new holder for each case: an earlier successful read would leave InLayout set and
        // spoil the check made for refused text.
        Conversions f;
        const checked_value<String> written = f.RoundTrip(c.type, c.text);
        ASSERT_EQ(written.IsValid(), c.written != nullptr);
        // A refused text must also leave the property unmarked as a layout value, otherwise it
        // would count as something to save.
        if (c.written != nullptr)
            EXPECT_EQ(*written, c.written);
        else
            EXPECT_FALSE(f.holder.GetPropertyEntry(c.type).second.InLayout);
    }
}

TEST(PropertyTypes, RectTextIsOriginAndSize)
{
    Conversions f;
    ASSERT_TRUE(f.canvas.GetPropertySerializer().DeserializeProperty(f.holder, "Rect", "Rect", "10, 5, 20, 10"));
    // Text order is x, y, width, height, but Rect holds inclusive left, right, top, bottom: right
    // is 10 + 20 - 1 = 29 and bottom is 5 + 10 - 1 = 14.
    EXPECT_EQ(f.holder.GetProperty<Rect>("Rect"), checked_value<Rect>(Rect {10, 29, 5, 14}));
    ASSERT_TRUE(f.canvas.GetPropertySerializer().DeserializeProperty(f.holder, "Float Range", "Float Range", "5, 1"));
    EXPECT_EQ(f.holder.GetProperty<value_range<float>>("Float Range"),
              checked_value<value_range<float>>(value_range<float> {1.0f, 5.0f}));
}

TEST(PropertyTypes, TheBuiltInTypesCannotBeReplacedOrCrossed)
{
    Conversions f;
    Util::PropertySerializer& serializer = f.canvas.GetPropertySerializer();
    EXPECT_FALSE(serializer.RegisterType<int>(
        "Int", [](const int&) -> checked_value<String> { return String("never"); },
        [](const String&) { return checked_value<int>(0); }));
    // The refused registration must leave the built-in converter in place; the rejected one would
    // have written "never".
    EXPECT_EQ(*f.RoundTrip("Int", "3"), "3");
    // Both hold an unsigned, yet a colour is not set through "UInt".
    String diagnostic;
    EXPECT_FALSE(serializer.DeserializeProperty(f.holder, "Color", "UInt", "12", &diagnostic));
    EXPECT_EQ(
        diagnostic,
        "Deserializing property \"Color\" failed because type \"Color\" does not match specified type \"UInt\" .");
}

TEST(PropertyTypes, ALayoutValueIsWrittenBackAfterCodeChangedTheCurrentValue)
{
    Conversions f;
    ASSERT_TRUE(f.canvas.GetPropertySerializer().DeserializeProperty(f.holder, "Color", "Color", "00FF00"));
    f.holder.SetProperty<unsigned>("Color", 0xFF0000FFu);
    std::vector<Util::PropertySerializer::SerializedProperty> out;
    f.canvas.GetPropertySerializer().SerializeProperties(f.holder, out);
    // Only Color was read from layout text, so the holder's other properties, still at their
    // defaults, are not written.
    ASSERT_EQ(out.size(), 1u);
    // The saved text is the value from the layout, not the blue that code set afterwards; the next
    // check shows that saving leaves the current value alone.
    EXPECT_EQ(out[0].text, "00FF00");
    EXPECT_EQ(f.holder.GetProperty<unsigned>("Color"), checked_value<unsigned>(0xFF0000FFu));
}

// The user's separator is read while the program loads: a fresh process under a ',' locale
// still writes "." and reads its own text back.
TEST(PropertyTypes, FloatsWriteAPointUnderACommaLocale)
{
    const auto locales = TestLocales::Build("de_DE", "UTF-8");
    if (!locales)
        GTEST_SKIP() << "localedef is not available";
    // The threadsafe style starts the test program again for the child instead of only forking, so
    // the child loads with the environment set below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* oldPath = std::getenv("LOCPATH");
    const char* oldNumeric = std::getenv("LC_NUMERIC");
    // Copied before the setenv calls, which may invalidate the pointers getenv returned. Later
    // those pointers serve only to tell an unset variable from an empty one.
    const std::string saved[] = {oldPath ? oldPath : "", oldNumeric ? oldNumeric : ""};
    setenv("LOCPATH", locales->c_str(), 1);
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    // The block runs in the child, which reports through its exit code: 0 only if the comma locale
    // is really active and all three round trips match. "2, 5" must remain two numbers there, and
    // both "0,25" and "0.25" must read as a quarter.
    EXPECT_EXIT(
        {
            Conversions f;
            const bool ok = String::DecimalSeparator() == ',' &&
                            f.RoundTrip("Float Range", "2, 5") == checked_value<String>("2.000000, 5.000000") &&
                            f.RoundTrip("Float", "0,25") == checked_value<String>("0.250000") &&
                            f.RoundTrip("Float", "0.25") == checked_value<String>("0.250000");
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // A variable that was unset is removed again rather than set to an empty text, so later tests
    // see the environment as it was.
    oldPath ? setenv("LOCPATH", saved[0].c_str(), 1) : unsetenv("LOCPATH");
    oldNumeric ? setenv("LC_NUMERIC", saved[1].c_str(), 1) : unsetenv("LC_NUMERIC");
}

} // namespace
