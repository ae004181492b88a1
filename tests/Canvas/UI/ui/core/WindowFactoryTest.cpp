#include "ui/core/WindowFactory.h"

#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Label : UI::Window {
    using Window::Window;
};
struct Knob : UI::Window {
    using Window::Window;
};
struct BigKnob : Knob {
    using Knob::Knob;
};

struct FactoryFixture : ::testing::Test, TestHive::Private {
    UI::Canvas canvas {"Test"};
    UI::Frame frame {&canvas};
    WindowFactory& factory = canvas.GetWindowFactory();
};

TEST_F(FactoryFixture, NamesAndClassesAreRegisteredOnce)
{
    EXPECT_TRUE(factory.Register<Label>("Label"));
    EXPECT_FALSE(factory.Register<Knob>("Label")); // taken name
    EXPECT_FALSE(factory.Register<Label>("Text")); // taken class
    EXPECT_TRUE(factory.Register<Knob>("Knob"));
    EXPECT_TRUE(factory.IsRegistered("Label"));
    EXPECT_FALSE(factory.IsRegistered("Text"));
    EXPECT_FALSE(factory.IsRegistered("label"));

    std::unique_ptr<UI::Window> label(factory.Create("Label", &frame, nullptr, "Title"));
    ASSERT_NE(label, nullptr);
    EXPECT_NE(dynamic_cast<Label*>(label.get()), nullptr);
    EXPECT_EQ(label->GetName(), "Title");
}

TEST_F(FactoryFixture, CreatedWindowsAreMarkedAndCodeBuiltOnesAreNot)
{
    factory.Register<Knob>("Knob");
    std::unique_ptr<UI::Window> made(factory.Create("Knob", &frame, nullptr, "K"));
    EXPECT_TRUE(made->IsDesignCreated());
    EXPECT_EQ(made->GetLayoutMode(), 0);
    Knob byCode(&frame, nullptr, "K2");
    EXPECT_FALSE(byCode.IsDesignCreated());
    EXPECT_EQ(byCode.GetLayoutMode(), 3);

    EXPECT_EQ(factory.Create("Slider", &frame, nullptr, "S"), nullptr);
    int calls = 0;
    factory.Register(
        "Nothing",
        [&](UI::Frame*, UI::Window*, const String&) -> UI::Window* {
            ++calls;
            return nullptr;
        },
        std::type_index(typeid(Label)));
    EXPECT_EQ(factory.Create("Nothing", &frame, nullptr, "N"), nullptr);
    EXPECT_EQ(calls, 1);
}

TEST_F(FactoryFixture, TypeNamesMatchTheMostDerivedClassExactly)
{
    factory.Register<Knob>("Knob");
    Knob knob(&frame, nullptr, "K");
    BigKnob big(&frame, nullptr, "B");
    EXPECT_EQ(factory.GetTypeName(&knob), checked_value<String>("Knob"));
    EXPECT_FALSE(factory.GetTypeName(&big).IsValid());
    EXPECT_FALSE(factory.GetTypeName(nullptr).IsValid());
}

} // namespace
