/*
 * Finds a colour's label by building a key from a per-table stem and the colour number, then
 * copies the text into a Pascal string. The lookup reports failure when the globals hold no text,
 * and the class's override then falls back to its base class.
 */
#include "documents/document_record_services.h"

#include <string>

#include "documents/global.h"
#include "foundation/pstring.h"
#include "records/schema_tables.h"

namespace {

// The stem of a table's colour labels; tables without their own use the general ones.
const char* ColourStem(std::int16_t table) {
  switch (table) {
    case kAccountTable: return "acct_colour";
    case kNameTable: return "name_colour";
    case kProductTable: return "prod_colour";
    case kJobTable: return "job_colour";
    case kJobSheetTable: return "jobent_colour";
    case kAssetTable: return "asset_colour";
    default: return "colour";
  }
}

}  // namespace

bool DocumentColourName(std::int16_t table, std::int16_t colour, StringPtr name) {
  if (colour < 1 || colour > 7) return false;
  // Colour 2 of kJobTable reads "job_colour2"; a table without its own stem reads "colour2".
  const std::string label = gGlobal->Text(ColourStem(table) + std::to_string(colour));
  if (label.empty()) return false;
  CToPStr(label.c_str(), name);
  return true;
}

void CDocumentRecordServices::GetCategoryLabel(std::int16_t colour, StringPtr label, std::int16_t table) {
  if (!DocumentColourName(table, colour, label)) MRecordServices::GetCategoryLabel(colour, label, table);
}
