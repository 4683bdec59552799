#include "selection/selection_engine.h"

#include <string>

#include "foundation/failure.h"
#include "platform/startup_code.h"
#include "script/operand_node.h"
#include "selection/local_selection.h"
#include "selection/record_field_names.h"

namespace {

// The local engine over the installed record file of the table.
CSelection* NewLocalSelection(std::int16_t table) {
  CFilesystemSelection* selection = CFilesystemSelection::OpenOnTable(table);
  if (!selection) BV_FAIL(("NewSelection: no table " + std::to_string(table)).c_str());
  return selection;
}

}  // namespace

BV_STARTUP_CODE void InstallSelectionEngine() {
  InstallSelectionFactory(&NewLocalSelection);
  // Fields of the records that foreach loops over selections stand on.
  SetLoopFieldReader(&RecordFieldValue);
}
