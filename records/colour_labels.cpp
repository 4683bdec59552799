#include "records/colour_labels.h"

#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/record_services.h"

extern const TsvTable kColourLabelsTable;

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
