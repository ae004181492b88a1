#include "ui/core/WindowFactory.h"

#include "ui/core/Window.h"

bool WindowFactory::Register(const String& typeName, Creator creator, std::type_index classType)
{
    if (!creator || creators_.count(typeName) != 0 || typeNames_.count(classType) != 0)
        return false;
    creators_.emplace(typeName, std::move(creator));
    typeNames_.emplace(classType, typeName);
    order_.push_back(typeName);
    return true;
}

UI::Window* WindowFactory::Create(const String& typeName, UI::Frame* frame, UI::Window* parent,
                                  const String& name) const
{
    auto creator = creators_.find(typeName);
    if (creator == creators_.end())
        return nullptr;
    UI::Window* window = creator->second(frame, parent, name);
    if (window == nullptr)
        return nullptr;
    window->SetDesignCreated(true);
    window->SetLayoutMode(UI::Window::kLayoutFull);
    return window;
}

checked_value<String> WindowFactory::GetTypeName(const UI::Window* window) const
{
    if (window == nullptr)
        return {};
    auto found = typeNames_.find(std::type_index(typeid(*window)));
    return found == typeNames_.end() ? checked_value<String>() : checked_value<String>(found->second);
}
