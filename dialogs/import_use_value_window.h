// CImpFieldForm: the modal "Use Value" window (FORM 20151 "F_IMPFLDVAL") of an import map
// entry, opened by a double click on the Use Value column of the Import Field Order window's
// map: the entry takes a fixed value, is worked out (offered only where the field can be),
// or is calculated from an expression before or after the worked-out fields; for tables
// whose records may be updated, whether it also applies to existing records. OK writes the
// choice into the entry; Cancel leaves it. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/import_map.h"
#include "ui/framework/form.h"

constexpr std::int16_t kImportUseValueForm = 20151;

struct ImportUseValue {
  CMapEntry* entry = nullptr;
  std::int16_t mapTable = 0;  // the table of the map the entry belongs to
};

class CImpFieldForm : public CForm {
 public:
  enum : std::int16_t {
    B_OK = 1, R_VALUE = 3, E_VALUE = 4, R_SMART = 5, R_CALC = 7, E_CALC = 8, B_EDIT = 9, R_PRE = 10, R_POST = 11,
    T_BLURB = 12, C_FORCE = 13
  };
  bool Before(void* parameter) override;
  // The value and expression items follow the kind chosen.
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  void EnableItems();
  ImportUseValue* mUse = nullptr;
};

// The names an expression of a map of mapTable may use, as Edit... offers them: the table's
// fields, then the source columns "_1" to "_199".
std::vector<std::string> UseValueNames(std::int16_t mapTable);
// Whether the Use Value window opens on an entry of this kind (a value, worked out, or
// calculated; not a column, nor a column not imported).
bool TakesUseValue(const CMapEntry& entry);
// Runs the window over the entry; true when it was accepted.
bool RunImportUseValueWindow(CMapEntry& entry, std::int16_t mapTable);
