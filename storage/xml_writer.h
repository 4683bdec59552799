// XMLWriter: the one streaming XML writer. Elements, attributes and text go out in order
// without a tree; the writer keeps the nesting depth for indentation, escapes text and makes
// it UTF-8 on the way out. It writes to a text file, or to standard output when it has none.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/associative_list.h"
#include "foundation/types.h"

class CTextFile;

// A value made by its user on the stack (or inside another object); it does not own the
// file. One thread at a time. Every output is well-formed XML 1.0 whatever bytes the text
// holds; element and attribute names are the caller's and are written as they are.
class XMLWriter {
 public:
  // Depth 0, no attributes, the file (null: standard output) and the three switches.
  explicit XMLWriter(CTextFile* file, bool indent = true, bool checkUTF8 = true, bool tabsAsEntities = false);

  // Raw output: to capture when set, else the file's raw write, else standard output.
  // A negative n logs "[ERROR] bad length" and writes nothing.
  void Write(const void* bytes, std::int32_t n);
  void Write(const std::string& text) { Write(text.data(), std::int32_t(text.size())); }
  // Text escaped for element content and attribute values (made UTF-8 first). A negative
  // n writes nothing.
  void WriteEscaped(const void* bytes, std::int32_t n);

  // The XML declaration before the first element of the writer, the start tag with the
  // pending attributes, a line end when indenting; depth + 1.
  void StartElement(const char* name);
  // depth - 1, then the indentation, "</name>" and a line end (written even without
  // indentation).
  void EndElement(const char* name);
  // The start tag of an element whose content follows on the same line; the pending
  // attributes (last added first) are written and cleared. Depth unchanged.
  void OpenTag(const char* name);
  // "</name>", followed by a line end when indenting.
  void CloseTag(const char* name);
  // "<name attributes />" (attributes in the order added), a line end when indenting;
  // clears the pending attributes. Depth unchanged.
  void WriteEmptyElement(const char* name);

  // Leaf elements: OpenTag, the escaped value, CloseTag.
  void WriteString(const char* name, const char* text);
  // n bytes after dropping trailing blanks and trailing bytes 0 to 6.
  void WriteText(const char* name, const void* bytes, std::int32_t n);
  // Made UTF-8 by the encoding guess, then trimmed as WriteText.
  void WritePString(const char* name, ConstStr255Param text);
  void WriteInt(const char* name, std::int32_t value);
  void WriteUnsigned(const char* name, std::uint32_t value);
  // "%0.2lf" for money; otherwise "inf", "-inf", "%0.16f" when 0 < |value| < 1, else "%lf".
  void WriteDouble(const char* name, double value, bool isMoney);
  // The bytes inside a CDATA section, every "]]>" split across two sections.
  void WriteCDATA(const char* name, const void* bytes, std::int32_t n);

  // Attributes for the next start tag or empty element.
  void AddPStrAttribute(const char* name, ConstStr255Param text);
  void AddIntAttribute(const char* name, std::int32_t value);
  void AddFloatAttribute(const char* name, float value);

  std::int32_t depth = 0;       // elements started and not yet ended
  AssociativeList attributes;   // pending, in order of addition
  CTextFile* file = nullptr;    // not owned; null writes to standard output
  bool indent = true;           // tabs before lines and line ends after them
  bool checkUTF8 = true;        // text is UTF-8 (validated); else the ANSI code page
  std::string* capture = nullptr;  // receives the output while an attribute is escaped
  bool tabsAsEntities = false;  // a tab in text becomes "&#9;"; else it is dropped

 private:
  // min(depth, 6) tabs (6 for a negative depth) when indenting, else nothing.
  std::string Indentation() const;
  // "<name" with the pending attributes (reversed: last added first) and clears them.
  std::string ComposeTag(const char* name, bool reversed);
  // The text as UTF-8 under checkUTF8, with trailing zero bytes dropped.
  std::string MakeUTF8(const void* bytes, std::int32_t n) const;
  // OpenTag, the value escaped, CloseTag.
  void WriteLeaf(const char* name, const void* bytes, std::int32_t n);

  bool mDeclared = false;  // the XML declaration has been written
};
