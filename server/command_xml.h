// CommandXML: the reader of the small XML documents servers send (the status of op 996, the
// TXT record a server advertises itself with on the local network):
// an expat stream parser whose start-element handler keeps only the last element seen,
// as a CommandElem named "cmd" with the element's attributes in document order and its
// name in the document.
#pragma once

#include <memory>
#include <string>

#include "web/element.h"

class CommandElem : public Element {
 public:
  CommandElem(const char* documentName, const char* const* attributes) : Element("cmd", attributes), tag(documentName) {}
  CObject* Clone() override { return new CommandElem(*this); }
  std::string tag;  // the element's name in the document
};

// Owns the parser and its one kept element.
class CommandXML {
 public:
  // Parses text in one call; false when it is not well-formed XML (then the parser's error
  // code and 1-based line go to error and line when given).
  bool Parse(const std::string& text, int* error = nullptr, int* line = nullptr);
  // The last element seen, or null.
  const CommandElem* Last() const { return mLast.get(); }

 private:
  std::unique_ptr<CommandElem> mLast;
};
