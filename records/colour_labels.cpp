#include "records/colour_labels.h"

#include "foundation/process_state.h"
#include "foundation/tsv_table.h"

extern const TsvTable kColourLabelsTable;

DocumentColourNameProc gDocumentColourName = nullptr;
const ProcessStateReset kResetDocumentColourName([] { gDocumentColourName = nullptr; });

const char* DefaultColourLabel(std::int16_t colour) {
  const std::size_t row = (colour >= 0 && std::size_t(colour) < kColourLabelsTable.rows) ? std::size_t(colour) : 0;
  return kColourLabelsTable.Cell(row, kColourLabelsTable.Column("label"));
}
