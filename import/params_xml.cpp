/*
 * Reads one short XML text through expat, whose start-tag callback leaves the latest element in
 * mCurrent for ReadParameterDocument to check and copy out.
 */
#include "import/params_xml.h"

#include <expat.h>

ParamsElem::ParamsElem(const char* tagName, const char** attributeArray)
    : Element("params", attributeArray), tag(tagName) {}

ParamsXML::ParamsXML() : mParser(XML_ParserCreate("UTF-8")) {
  // expat passes this pointer to the static handler as self.
  XML_SetUserData(mParser, this);
  XML_SetStartElementHandler(mParser, &ParamsXML::StartElement);
  // Parameters come from callers: never read an external entity or DTD.
  XML_SetParamEntityParsing(mParser, XML_PARAM_ENTITY_PARSING_NEVER);
}

ParamsXML::~ParamsXML() { XML_ParserFree(mParser); }

void ParamsXML::StartElement(void* self, const char* tag, const char** attributes) {
  static_cast<ParamsXML*>(self)->mCurrent = std::make_unique<ParamsElem>(tag, attributes);
}

bool ParamsXML::Parse(std::string_view bytes) {
  // The final 1 marks the end of input, so an unclosed element fails and a parser serves for one
  // text only.
  return XML_Parse(mParser, bytes.data(), int(bytes.size()), 1) == XML_STATUS_OK;
}

bool ReadParameterDocument(std::string_view text, AssociativeList& attributes) {
  ParamsXML parser;
  // Parse is tested first, because a text that fails later may already have set Current. On
  // refusal attributes stays unchanged.
  if (!parser.Parse(text) || !parser.Current() || parser.Current()->tag != "args") return false;
  attributes = parser.Current()->attributes;
  return true;
}

bool ParameterFlag(const AssociativeList& list, std::string_view name) { return list.Lookup(name) == "true"; }
