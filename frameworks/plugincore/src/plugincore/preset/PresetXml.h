#pragma once

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/text/String.h"

#include <tinyxml2.h>

// The lookups both preset readers share. A lookup by name takes the first child
// node of that name of any kind (a comment "Param" counts), and after it each
// next sibling element of that name. Stateless; the loading thread.
namespace Preset::Xml {

const tinyxml2::XMLNode* FirstChildNamed(const tinyxml2::XMLNode& parent, const char* name);
const tinyxml2::XMLElement* NextSiblingNamed(const tinyxml2::XMLNode& node, const char* name);
// The attribute's text; empty when absent.
String AttributeText(const tinyxml2::XMLElement& element, const char* name);
// The whole text as a signed decimal; no value when absent, empty or not a number.
checked_value<int> AttributeInt(const tinyxml2::XMLElement& element, const char* name);
// The version of the last top-level XML declaration; empty without one.
String DeclarationVersion(const tinyxml2::XMLDocument& document);

} // namespace Preset::Xml
