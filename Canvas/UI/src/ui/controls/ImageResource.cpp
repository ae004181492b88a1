#include "ui/controls/ImageResource.h"

#include "ui/controls/DIBits.h"

#include <map>

namespace UI {

namespace {

std::map<String, std::shared_ptr<DIBits>>& Images()
{
    static std::map<String, std::shared_ptr<DIBits>> images;
    return images;
}

} // namespace

std::shared_ptr<DIBits> GetImageResource(const String& name)
{
    const auto it = Images().find(name);
    if (it != Images().end() && it->second)
        return it->second;
    return DIBits::Create(-1, -1, 0, false);
}

void RegisterImageResource(const String& name, std::shared_ptr<DIBits> image) { Images()[name] = std::move(image); }

void ClearImageResources() { Images().clear(); }

} // namespace UI
