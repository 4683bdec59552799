// Parameter documents: the short XML text that the shared import operation accepts in
// place of an import map name, carrying the import's options as the attributes of an
// "args" element (file, map, update, return_seq, post, discard, seqnum). ParamsXML reads
// it with expat, keeping only the attributes of the last start tag; character data and
// nested content are ignored. External entities and DTDs are never loaded.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/associative_list.h"
#include "web/element.h"

// A parsed element, named "params": its attributes in document order (names looked up
// without regard to letter case) and its tag name in the document.
class ParamsElem : public Element {
 public:
  ParamsElem(const char* tag, const char** attributeArray);
  CObject* Clone() override { return new ParamsElem(*this); }
  std::string tag;
};

// One parse of one text. Owns its expat parser and the current element.
class ParamsXML {
 public:
  ParamsXML();
  ~ParamsXML();
  ParamsXML(const ParamsXML&) = delete;
  ParamsXML& operator=(const ParamsXML&) = delete;

  // Hands the bytes to expat as the final piece; true when expat reports success.
  bool Parse(std::string_view bytes);
  // The element of the last start tag seen, or null.
  const ParamsElem* Current() const { return mCurrent.get(); }

 private:
  static void StartElement(void* self, const char* tag, const char** attributes);

  struct XML_ParserStruct* mParser;
  std::unique_ptr<ParamsElem> mCurrent;
};

// The parameter document of text: true (with its attributes) only when the parse
// succeeded and the last element is exactly "args".
bool ReadParameterDocument(std::string_view text, AssociativeList& attributes);
// A flag attribute: on only when its value is exactly "true".
bool ParameterFlag(const AssociativeList& list, std::string_view name);
