/*
 * Copies the parser's attribute pairs into an element and hands single values out as Pascal
 * strings.
 */
#include "web/element.h"

#include "foundation/pstring.h"

Element::Element(const char* elementName, const char* const* attributeArray) : name(elementName ? elementName : "") {
  if (!attributeArray) return;
  // Stops at the first null, so a last name without a value is dropped.
  for (const char* const* pair = attributeArray; pair[0] && pair[1]; pair += 2) attributes.Add(pair[0], pair[1]);
}

std::int16_t Element::PreInstall(bool) { return 0; }
std::int16_t Element::Install(bool) { return 0; }

void GetAttributePStr(const Element& element, const char* attributeName, Str255 value) {
  const std::string text = element.attributes.Lookup(attributeName);
  CToPStr(text.c_str(), value, 255);
}
