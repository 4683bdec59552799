/*
 * Maps record colours 0-7 to label text and typed text back to a colour. Default labels come from
 * a static table, while the open document may supply its own through one installed routine shared
 * by the whole file. Both the search and the validity check ask for the document's labels by
 * table, so the same text can mean different colours in different tables.
 */
#include "records/colour_labels.h"

#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/data/tables/colour_labels_table.h"
#include "records/record_services.h"

using records_data_tables::kColourLabelsTable;

namespace {

DocumentColourNameProc sDocumentColourName = nullptr;
const ProcessStateReset kResetDocumentColourName([] { sDocumentColourName = nullptr; });

}  // namespace

void SetDocumentColourNameRoutine(DocumentColourNameProc routine) { sDocumentColourName = routine; }

bool DocumentColourLabel(std::int16_t table, std::int16_t colour, StringPtr name) {
  return sDocumentColourName && sDocumentColourName(table, colour, name);
}

const char* DefaultColourLabel(std::int16_t colour) {
  const std::size_t row = (colour >= 0 && std::size_t(colour) < kColourLabelsTable.rows) ? std::size_t(colour) : 0;
  return kColourLabelsTable.Cell(row, kColourLabelsTable.Column("label"));
}

std::int16_t FindColourIndex(ConstStr255Param label, std::int16_t table) {
  // The digit is taken before labels are compared, so "3" gives 3 even where the document has
  // labelled colour 5 "3".
  if (label[0] == 1 && label[1] >= '0' && label[1] <= '9') return std::int16_t(label[1] - '0');
  for (std::int16_t colour = 1; colour <= 7; ++colour) {
    Str255 own = {0};
    if (DocumentColourLabel(table, colour, own) && PStrCompare(own, label) == 0) return colour;
  }
  // A colour the document renamed still answers to its default label.
  for (std::int16_t colour = 0; colour <= 7; ++colour)
    if (PStrCompareC(label, DefaultColourLabel(colour)) == 0) return colour;
  return 0;
}

bool IsValidCategoryLabel(ConstStr255Param text, std::int16_t table) {
  if (text[0] == 0 || PStrCompareC(text, "None") == 0) return true;
  if (text[0] == 1 && text[1] >= '0' && text[1] <= '7') return true;
  for (std::int16_t colour = 1; colour <= 7; ++colour) {
    Str255 label = {0};
    GetCategoryLabel(colour, label, table);
    if (label[0] != 0 && PStrCompare(label, text) == 0) return true;
  }
  return false;
}
