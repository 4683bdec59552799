// The FORM designer's files. A FORM file is the resource list of one window definition
// written with the container type 'Form': 'fhdr' 0 and 'fitm' 1..numitems in the designer's
// item order (form_template.h). A file whose bytes are no resource list is read as the older
// flat form file, all integers little-endian: a 558-byte header (name at 2, title at 22,
// bounds top, left, bottom, right at 278, kind 294, flags 296, positioning 298, comment
// 300, numitems 556) and numitems 862-byte items (kind 0, flags 2, itemID 4, groupID 24,
// title 44, text 64, comment 320, hSizing 576, vSizing 577, fontsize 580, fontstyle 582,
// bounds 584, just 592, res_id 594, framePat 596, fillPat 598, format 600, type 601,
// layer 602), whose items then pass through TweakLegacyItem. Coordinates are unscaled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scriptide/windows/form_template.h"

// The document's copy of the 'fhdr' record: present once read from a file or saved.
struct DesignerHeader {
  bool present = false;
  FormHeader form;  // form.comments is the designer's comment
  bool operator==(const DesignerHeader&) const = default;
};

struct FormFile {
  DesignerHeader header;
  std::vector<CTemplate> items;  // items[i] is item i + 1
  bool legacy = false;           // read from the older flat file; saving converts it
};

constexpr std::size_t kLegacyHeaderSize = 558;
constexpr std::size_t kLegacyItemSize = 862;

// Reads a FORM file or a legacy flat file. False with a reason for bytes that are neither
// (a flat file shorter than its header, or a legacy item of a kind it cannot hold); file
// is then left empty. Items a FORM file's header counts but does not hold are dropped.
bool ReadFormFile(const std::string& bytes, FormFile& file, std::string& error);

// The FORM file of a header and items. Sets numitems, sets flag 0x80 exactly when an item
// is an OK or Cancel button, and gives each radio button the number of the first radio
// button of its group (group IDs compared without ASCII case) in res_id.
std::string WriteFormFile(DesignerHeader& header, std::vector<CTemplate>& items);

// A FORM ('form' container) holding only a header named name: title "Untitled", bounds
// 400, 200, 1000, 600, kind 0, flags 15, centred, no items.
std::string NewUntitledFormBlob(const std::string& name);

// Each coordinate times factor, rounded to the nearest integer, halves to even.
FormRect ScaleRect(FormRect rect, double factor);

// The conversion of an item of the older flat file (unscaled pixels). False for a kind
// the older files could not hold.
bool TweakLegacyItem(CTemplate& item);

// The ID of a duplicate: a trailing number goes up by one (B_ITEM9 -> B_ITEM10), any other
// non-empty ID gets "1" appended (B_OK -> B_OK1); "" stays "". An ID that would pass 19
// characters stays as it is.
std::string NextItemID(const std::string& id);

// The enumerator name of an item kind 1..16 ("OKBUTTON_KIND"), "" for others.
const char* ItemKindEnumName(std::int16_t kind);

// The form dump of a FORM file: the header line, then one line per item; none when the
// bytes are no FORM file.
std::vector<std::string> FormDumpLines(const std::string& bytes);
