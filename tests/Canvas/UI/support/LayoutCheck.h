#pragma once

#include "kvbase/util/PropertySerializer.h"
#include "ui/core/Canvas.h"
#include "ui/core/Layout.h"
#include "ui/core/Window.h"
#include "ui/core/WindowFactory.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

// What a layout file must make of its view, one row per child: the window at the path of names
// below the view ("Panel/OK"), its type (TypeOf), its bounds in its parent and
// the values of the properties the code reads, in the texts the canvas's serializer writes.
struct LayoutRow {
    std::string child;
    std::string type;
    int x, y, width, height;
    std::vector<std::pair<std::string, std::string>> properties;
};

// The name the canvas's factory registers the window's class under, else the class's own name
// ("UI::Text"), as layout files of windows made in code name them.
inline std::string TypeOf(const WindowFactory& factory, const UI::Window& window)
{
    if (const checked_value<String> registered = factory.GetTypeName(&window))
        return registered->CStr();
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(window).name(), nullptr, nullptr, &status);
    const std::string text = status == 0 && name != nullptr ? name : typeid(window).name();
    std::free(name);
    return text;
}

inline UI::Window* FindLayoutChild(UI::Window& view, const std::string& path)
{
    UI::Window* window = &view;
    std::istringstream names(path);
    std::string name;
    while (window != nullptr && std::getline(names, name, '/'))
        window = window->GetChild(String(name.c_str()));
    return window;
}

// Checks each row against the view as it stands.
inline void ExpectLayoutRows(UI::Window& view, const std::vector<LayoutRow>& rows)
{
    const Util::PropertySerializer& serializer = view.GetSerializer();
    const WindowFactory& factory = view.GetCanvas()->GetWindowFactory();
    for (const LayoutRow& row : rows) {
        SCOPED_TRACE(row.child);
        UI::Window* window = FindLayoutChild(view, row.child);
        if (window == nullptr) {
            ADD_FAILURE() << "no child " << row.child;
            continue;
        }
        EXPECT_EQ(TypeOf(factory, *window), row.type);
        const UI::Rect bounds = window->GetBounds();
        EXPECT_EQ((std::vector<int> {bounds.left, bounds.top, bounds.Width(), bounds.Height()}),
                  (std::vector<int> {row.x, row.y, row.width, row.height}))
            << "x, y, width, height";
        // The value the code reads, in the text a layout gives it.
        std::map<std::string, std::string> texts;
        for (const auto& [name, entry] : window->GetProperties()) {
            Util::PropertyEntry read = entry;
            read.StoredValue = entry.Value;
            String outName, outType, outText;
            serializer.SerializeProperty(name, read, outName, outType, outText);
            if (!outType.IsEmpty())
                texts[name.CStr()] = outText.CStr();
        }
        for (const auto& [name, text] : row.properties) {
            const auto found = texts.find(name);
            if (found == texts.end())
                ADD_FAILURE() << "no property " << name;
            else
                EXPECT_EQ(found->second, text) << name;
        }
    }
}

// Loads the named layout of the canvas's layout folder onto its view headless, then checks the rows.
inline void ExpectLayout(UI::Window& view, const std::string& layoutName, const std::vector<LayoutRow>& rows)
{
    SCOPED_TRACE(layoutName);
    ASSERT_TRUE(UI::Layout::LoadNamed(String(layoutName.c_str()), view.GetFrame(), &view)) << "not loaded";
    ExpectLayoutRows(view, rows);
}
