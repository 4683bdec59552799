// CConfigImport: the modal "Import Field Order" window (FORM 8344 "F_TRNIMPORT") of File >
// Import > Transactions..., Names..., Items..., Jobs..., Job Sheet Items..., Payments on
// Invoices... and Assets...: the chosen text file's columns in the record shown on the left,
// the table's import map on the right row by row (import_configuration.h), with the file
// format, Previous and Next record, Skip Bad Records and Options... (the map's options
// window, import_options_window.h), and Ask Every Time, the document's setting that every
// drop or paste on a list opens this window first. OK saves the map as the table's map and imports the file
// through the import progress window; Go Back there returns to this window. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/import_chore.h"
#include "ui/framework/form.h"

class CEditCList;
class ImportConfiguration;

constexpr std::int16_t kImportConfigurationForm = 8344;

class CConfigImport : public CForm {
 public:
  enum : std::int16_t {
    T_TABLE = 4, B_OK = 8, B_PREV = 10, B_NEXT = 11, L_SOURCE = 12, T_RECNUM = 13, M_KIND = 14, B_LOAD = 15,
    B_OPTION = 17, L_DEST = 19, T_SRCNAME = 21, B_SAVE = 22, B_MAP = 23, C_SKIP = 24,
    C_ASK = 25
  };
  bool Before(void* parameter) override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  // Saves the map as the table's map and imports.
  void After() override;

  // Print (the map's description) and Page Setup.
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;

  // Shows the record and both panes.
  void Refresh();
  // The Quick Load menu's lines: "Default", a separator, the table's maps of the custom
  // Import Maps folder, a separator when there were any, those of the standard folder.
  std::vector<std::string> QuickLoadLines();
  // The map pane's edits: row (0-based) switched to take its column or a value (a beep when
  // that cleared the key field); two rows swapped.
  void SwitchRow(std::int32_t row, bool on);
  void SwapRows(std::int32_t from, std::int32_t to);
  // The Use Value window over the map's entry of the row (0-based), when it takes a value.
  void OpenUseValue(std::int32_t row);
  // The line chosen (1-based) from the Quick Load menu last made: the default map, or a map.
  void QuickLoad(std::int16_t line);

 private:
  // Loads a map file in place of the map (another table's refused with an alert).
  void LoadMap(const std::string& path);
  // The format and Skip Bad Records of a map just loaded.
  void ShowLoadedMap();
  ImportConfiguration* mConfig = nullptr;
  CEditCList* mSource = nullptr;
  CEditCList* mMap = nullptr;
  bool mWarned = false;  // the differing-columns warning was given
  std::vector<std::string> mQuickLoadPaths;  // the map of each Quick Load line ("" none)
};

// The table an Import menu command imports into (-1 for another command).
std::int16_t ImportCommandTable(std::int32_t command);
// Asks for a text or CSV file and runs the window over it for the table; true when the file
// was imported. False without windows, or when no file was chosen.
bool RunImportConfiguration(std::int16_t table);
// Runs the window over a source brought to a list (a drop or paste with Shift held).
bool RunImportConfiguration(std::int16_t table, const ImportChoreSource& source);
