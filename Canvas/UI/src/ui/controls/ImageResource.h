#pragma once

#include "kvbase/util/String.h"

#include <memory>

namespace UI {

class DIBits;

// The skin image of that name, shared; the empty image when there is none. Until the image
// cache decodes the embedded skins, the images are the ones registered here. UI thread only.
std::shared_ptr<DIBits> GetImageResource(const String& name);
void RegisterImageResource(const String& name, std::shared_ptr<DIBits> image);
void ClearImageResources();

} // namespace UI
