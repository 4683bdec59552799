/*
 * Runs expat over a whole text in one call and keeps the latest start tag by having the handler
 * replace the element mLast owns.
 */
#include "server/command_xml.h"

#include <expat.h>

namespace {

void StartElement(void* user, const XML_Char* name, const XML_Char** attributes) {
  auto* last = static_cast<std::unique_ptr<CommandElem>*>(user);
  last->reset(new CommandElem(name, attributes));
}

}  // namespace

bool CommandXML::Parse(const std::string& text, int* error, int* line) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) return false;
  // The handler casts this pointer back from void, so both must name the same type.
  XML_SetUserData(parser, &mLast);
  XML_SetStartElementHandler(parser, &StartElement);
  const bool parsed = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  if (!parsed && error) *error = static_cast<int>(XML_GetErrorCode(parser));
  if (!parsed && line) *line = static_cast<int>(XML_GetCurrentLineNumber(parser));
  XML_ParserFree(parser);
  return parsed;
}
