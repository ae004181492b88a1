/*
 * Small read-only lookups over a tinyxml2 tree: a child or sibling by name, an attribute as text
 * or integer, and the version in the XML declaration. The integer reader goes through the text
 * reader, so an absent attribute and an empty one both end as no value. tinyxml2 keeps a
 * declaration as one raw string, which is why its version is scanned out by hand.
 */
#include "plugincore/preset/PresetXml.h"

#include <cstring>
#include <string_view>

namespace Preset::Xml {

const tinyxml2::XMLNode* FirstChildNamed(const tinyxml2::XMLNode& parent, const char* name)
{
    for (const tinyxml2::XMLNode* node = parent.FirstChild(); node; node = node->NextSibling()) {
        const char* value = node->Value();
        // Value() is the tag name of an element but the content of a comment or text node, so the
        // result is a plain node that callers must not assume to be an element.
        if (value && std::strcmp(value, name) == 0)
            return node;
    }
    return nullptr;
}

const tinyxml2::XMLElement* NextSiblingNamed(const tinyxml2::XMLNode& node, const char* name)
{
    return node.NextSiblingElement(name);
}

String AttributeText(const tinyxml2::XMLElement& element, const char* name)
{
    const char* text = element.Attribute(name);
    return text ? String(text) : String();
}

checked_value<int> AttributeInt(const tinyxml2::XMLElement& element, const char* name)
{
    const String text = AttributeText(element, name);
    if (text.IsEmpty())
        return {};
    return text.ToInt();
}

namespace {

// The pseudo-attribute's value in a declaration's text, e.g. version="1.0".
String PseudoAttribute(std::string_view text, std::string_view name)
{
    // A hit counts only as a whole word followed by '='. In xversion="2" version="1.0" the first
    // hit follows an 'x', so the search resumes one character later and returns 1.0.
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const bool startsWord = at == 0 || text[at - 1] == ' ' || text[at - 1] == '\t' || text[at - 1] == '\n' ||
                                text[at - 1] == '\r';
        size_t i = at + name.size();
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
        if (!startsWord || i >= text.size() || text[i] != '=')
            continue;
        ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            return String();
        // The value ends at the same quote character that opened it, so the other kind may occur
        // inside.
        const size_t end = text.find(text[i], i + 1);
        if (end == std::string_view::npos)
            return String();
        const std::string value(text.substr(i + 1, end - i - 1));
        return String(value.c_str());
    }
    return String();
}

} // namespace

String DeclarationVersion(const tinyxml2::XMLDocument& document)
{
    String version;
    for (const tinyxml2::XMLNode* node = document.FirstChild(); node; node = node->NextSibling()) {
        if (const tinyxml2::XMLDeclaration* declaration = node->ToDeclaration())
            version = PseudoAttribute(declaration->Value() ? declaration->Value() : "", "version");
    }
    return version;
}

} // namespace Preset::Xml
