// CBuildForm: the modal window "Build Products" (FORM 21405 "F_BUILDFORM") that builds a
// quantity of an item from its recipe: it shows how many the components in stock allow and
// which components limit that, takes the quantity, build date and stock location, and Build
// has the engine write and post the build journal (stock_check.h). When the item or its
// components are tracked by serial or batch number, the window widens to its grid of those
// numbers (CProdBuildSerialList): a built item's numbers are typed as new ones, a
// component's are chosen from its stock (the Choose Serial/Batch window), and a batch a
// component needs more of than one batch holds is split over several lines. Build is
// enabled for an item with a recipe once every number is given, every batch requirement is
// met and the quantity reaches the item's least build quantity; a quantity beyond what the
// components allow is built into negative stock after a tip says so. The Import, Allocate
// and Run Script buttons have no action of their own: the window's scripts take them.
// Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "accounting/build_serials.h"
#include "dialogs/edit_cell_list.h"
#include "ui/framework/form.h"

class CEdList;

constexpr std::int16_t kBuildProductsForm = 21405;
// The grid's column sets: with a Qty column (some line is a batch), and without.
constexpr std::int16_t kBuildSerialColumns = 161, kBuildSerialOnlyColumns = 162;

// The serial and batch lines of a build: the built item's first, then the components' in
// recipe order.
class CProdBuildSerialList : public CEditCList {
 public:
  enum Column : std::int32_t { kPartCode = 0, kSerialBatch = 1, kLocation = 2, kQty = 3 };
  BuildSerialList* serialLines = nullptr;  // the window's
  std::string location;                    // the remembered stock location ("" Default)

  CBuildSerial* Line(std::int32_t row) const;
  // The row count follows the lines.
  void Refresh();

  std::string GetText(std::int32_t row, std::int32_t column) override;
  // A component's serial or batch number goes through the stock check; a batch line's
  // quantity short of what the component needs gets a line of the rest after it.
  void SetText(std::int32_t row, std::int32_t column, const std::string& text) override;
  std::int16_t Type(CellRef cell) override;
  std::int16_t Format(CellRef cell) override;
  std::int32_t Length_(CellRef cell) override;
  // Serial/Batch always; Qty on a component's batch line.
  bool IsCellEditable(CellRef cell) override;
  bool ValidateCell(CellRef cell, const std::string& text) override;
  // "allocate new serial/batch #" on a built item's line, "select serial #" or "select
  // batch #" on a component's.
  bool DrawEmptyCell(CellRef cell, const Rect& rect) override;
  // Delete Line only on a batch line of a component split over several lines ("Delete
  // Batch Split").
  void UpdateMenus() override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  // The menu's title of Delete Line given back.
  void Dispose() override;
  // The component's number for the typed text from its stock (the chooser when it is not
  // one at the location): true when one was taken; the line's number and location are
  // emptied otherwise.
  bool EnterBuildSerial(std::int32_t row, const std::string& typed);

 private:
  // Names Delete Line "Delete Batch Split" on a split batch line, and gives the menu its own
  // title back otherwise.
  void NameDeleteLine(bool split);
  std::int32_t mEntered = -1;  // the row whose number the last check stored
  std::string mDeleteLineTitle;  // the menu's title while the grid renames it
};

// What the window is opened on and what it did.
struct BuildRequest {
  std::string code;  // the item's code, empty for none
  bool built = false;
};

class CBuildForm : public CForm {
 public:
  enum Item : std::int16_t {
    B_OK = 1, T_MAX = 4, T_LIMIT = 5, E_CODE = 7, M_LOCATION = 8, E_EXPIRY = 9, E_BUILD = 10, B_CANCEL = 12,
    T_PRODNAME = 16, T_UNITS = 17, T_NO_SER = 18, L_SERIALS = 19, T_SERIAL = 20, T_SHOW_SER = 21, B_BUTTON = 22,
    B_BUTTON1 = 23, T_EXPIRY = 24, B_BUTTON2 = 25, B_BUTTON3 = 26, E_BUILDDATE = 28
  };

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  // parameter: a BuildRequest.
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  bool ValidateField(std::int16_t item) override;
  void AdjustControls() override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void After() override;

  double maxBuildQty = 0;
  double minBuildQty = 0;
  BuildSerialList serialLines;
  CProdBuildSerialList* grid = nullptr;

 private:
  // The maximum, the limiting components and the serial lines for the code and quantity.
  void RecomputeBuild();
  // The window's client area to the bottom-right corner of the item.
  void SizeToCorner(std::int16_t item);
  BuildRequest* mRequest = nullptr;
  CEdList* mFrame = nullptr;
  bool mHasRecipe = false;
  std::string mLastCheckedCode;
};

// Runs the window on the item (its code; "" for none); true when a build was posted.
bool RunBuildProducts(const std::string& code);
