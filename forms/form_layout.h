// FormLayout: a form layout in memory: page and label geometry, print options, the font
// list of its items and one to six sections of items in drawing order (back to front). The
// layout file (form_layout_file.h) reads and writes it; the form printer prints it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/form_item.h"
#include "foundation/object.h"
#include "foundation/types.h"

constexpr std::size_t kMaxFormSections = 6;
// The layout format written, and the first one refused.
constexpr std::int16_t kFormLayoutVersion = 4;
constexpr std::int16_t kFirstUnreadableLayoutVersion = 5;
constexpr std::int16_t kDefaultPageMargin = 54;

using FormItemList = std::vector<Owned<CFormItem>>;

// Owns its items. One thread.
struct FormLayout {
  FourCharCode fileType = 0;  // 'INVC', 'REMT', 'STMT', 'PROD', 'JOB_', 'ASST' or 'REPT'
  std::int16_t version = kFormLayoutVersion;

  // The layout header ('FHDR' 0).
  std::int16_t formWidth = 0, formHeight = 0;  // one form, points
  std::int16_t hSpacing = 0, vSpacing = 0;     // between repeated forms (labels)
  std::int16_t printOrder = 0;                 // repeated forms: 0 across, 1 down
  std::string copiesFunction;                  // copies per record; empty: "1"
  std::uint8_t silentFontSubstitution = 0;
  std::uint8_t confirmAfterPrinting = 0;
  std::uint8_t chequeStationery = 0;  // remittances: printed on cheque stationery (the user is asked to load it)
  std::uint8_t askStartLabel = 0;
  std::uint8_t autoScale = 0;
  std::uint8_t hideFormulas = 0;  // designer view options, two of them stored inverted
  std::uint8_t showBaselines = 0;
  std::uint8_t showInvisibles = 0;
  std::uint8_t hideConditionalInvisibles = 0;
  std::uint8_t runOnServer = 0;
  std::array<std::string, kMaxFormSections> sectionCopies;  // copies of sections 1..6; empty: "1"

  // Print settings; a layout without a print record writes none of them.
  std::string printRecord;  // 'DOCI' 0 (stored print settings record), as stored
  std::string printerName;  // 'PNAM' 0
  std::array<std::int16_t, 4> margins{kDefaultPageMargin, kDefaultPageMargin, kDefaultPageMargin,
                                      kDefaultPageMargin};  // left, top, right, bottom ('MARG' 0)
  std::int16_t landscape = 0;  // 'Land' 0
  std::int16_t scale = 100;    // 'SCAL' 0, percent (25..400)

  std::string formVersionText;  // 'VERS' 1, at most 6 bytes
  std::string comment;          // 'TEXT' 5000
  std::string attachmentName;   // 'Atch' 1: name template of e-mailed PDFs

  std::vector<std::string> fonts;     // font names; an item's font n is fonts[n - 1]
  std::vector<FormItemList> sections;  // 1..6 once read

  // The font name of an item's font index; "Arial" when the list has no such entry.
  const std::string& FontName(std::int16_t font) const { return LayoutFontName(&fonts, font); }
  // A stored copies function as an expression: "1" when empty.
  static std::string CopiesExpression(const std::string& copies) { return copies.empty() ? "1" : copies; }
};
