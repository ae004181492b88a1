#pragma once

#include "ui/core/Geometry.h"

#include <cstdint>
#include <memory>

namespace UI {

class DIBits;

// Images skinned widgets derive from their skins. Every function answers a new image and leaves
// its input alone; an empty handle in gives an empty handle out.
namespace PixelImage {

// A non-positive width, height or area gives 1 x 1. Carries alpha when the colour's alpha is not 0.
std::shared_ptr<DIBits> CreateFilled(const Size& size, uint32_t color);
std::shared_ptr<DIBits> CloneHandle(const std::shared_ptr<DIBits>& image);
std::shared_ptr<DIBits> Flip(const std::shared_ptr<DIBits>& image, bool mirrorLeftRight, bool mirrorTopBottom);
std::shared_ptr<DIBits> RotateQuarter(const std::shared_ptr<DIBits>& image, bool counterClockwise);
// -1 for an empty handle.
int WidthOf(const std::shared_ptr<DIBits>& image);
int HeightOf(const std::shared_ptr<DIBits>& image);
// Alpha from each pixel's red byte, colour from the colour (its alpha ignored): white-on-black
// text becomes the text in the colour with its coverage as alpha.
std::shared_ptr<DIBits> ApplyMaskColor(const std::shared_ptr<DIBits>& image, uint32_t color);

} // namespace PixelImage

float Distance(const Point& a, const Point& b);

} // namespace UI
