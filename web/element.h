// Element: the base record of the system's own XML readers (the update manifest, the
// parameter and command elements, the TXT record of a discovered server): an element's
// name, its attributes in document order and its character data. Subclasses that stand
// for something to install override PreInstall and Install.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/associative_list.h"
#include "foundation/object.h"
#include "foundation/types.h"

class Element : public CObject {
 public:
  // name and the XML parser's null-terminated array of alternating attribute names and
  // values (null: none), appended in order.
  Element(const char* elementName, const char* const* attributeArray);
  CObject* Clone() override { return new Element(*this); }

  // Both answer 0 (success) and do nothing here.
  virtual std::int16_t PreInstall(bool quiet);
  virtual std::int16_t Install(bool quiet);

  AssociativeList attributes;  // read by name ignoring case, the first match winning
  std::string name;
  std::string text;            // empty unless a reader fills it

 protected:
  Element(const Element&) = default;
};

// The attribute's value cut to at most 255 bytes without splitting a UTF-8 sequence;
// empty when absent.
void GetAttributePStr(const Element& element, const char* attributeName, Str255 value);
