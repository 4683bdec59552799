// CImportQBO: the reader of bank statements in Open Financial Exchange form (files of type
// OFX, QFX or QBO): the statement transactions of the file's first bank transaction list
// (<BANKTRANLIST>, in a bank statement or a credit-card statement) become statement lines
// as the QIF reader makes them (qif_statement.h), from the elements <DTPOSTED> (its first
// eight characters, YYYYMMDD), <TRNAMT>, <CHECKNUM> (the reference, its first 11 bytes),
// <NAME> (to/from) and <MEMO> (description; the two swapped by the swap option); other
// elements (TRNTYPE, FITID ...) are ignored.
//
// The file is read as elements, whatever its line breaks: the SGML form of OFX 1.x with or
// without line breaks between elements, with CR LF or LF, with or without closing tags of
// the elements that hold a value, after its "OFXHEADER:100" header; the XML form is read
// alike (its declaration, processing instructions and comments skipped). Values lose the
// blanks around them; the entities &amp; &lt; &gt; &quot; &apos; and numeric character
// references are decoded; a value that is not UTF-8 is read as Windows-1252.
//
// Unlike the QIF reader: a rule's skip drops the transaction (no line); a rule that names a
// customer or supplier or an invoice leaves the default line; transactions dated outside
// the read options' date range are dropped; repeats are recognised by reference and amount
// and never marked for reconciliation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/qif_statement.h"

// One element of an OFX file: its tag in upper case, "/" first for a closing tag, the
// value that follows it up to the next tag (decoded, trimmed, at most 255 bytes), and the
// file line its tag is on.
struct SOFXElement {
  std::string tag;
  std::string value;
  std::uint32_t line = 0;
};
// The elements of an OFX text in order. complete is false when the text ends inside a tag.
std::vector<SOFXElement> ReadOFXElements(std::string_view text, bool& complete);

class CImportQBO : public CImportQIF {
 public:
  using CImportQIF::CImportQIF;

  // Reads the elements; false, with a message, when the file has no <OFX> element.
  bool OpenSource(std::string text) override;
  bool Run() override;

 protected:
  void ImportRecord() override;

 private:
  void EndTransaction();

  std::vector<SOFXElement> mElements;
};
