// CNameList: the list window of the Names table. Its navigator holds eight kinds of names
// (all, suppliers, cash-only suppliers, creditors, customers, cash-only customers, debtors,
// others); the chosen one is remembered in the document and gives a new name its customer
// and supplier types. Sum Selection counts the highlighted names and, for creditors or
// debtors, totals what is owed. Beside the tabbed list it guards New and
// Delete by the names privileges, and deleting names there is a delete and merge: a name
// that may go is deleted; a debtor holding an outstanding overpayment is kept with the
// reason; any other name in use is merged into another name of at least its types and the
// same currency that the user chooses, then deleted; cancelling the choice stops the
// deletion, what went before staying deleted. Command > Print Statements prints the
// statements of the list's names, the highlighted ones offered alone; Batch Debtor Receipts
// offers the highlighted debtors in turn, and the refunds go straight to the highlighted
// names (without any, they ask for the name). Main thread.
#pragma once

#include <string>
#include <vector>

#include "dialogs/tabbed_file_list.h"

class CNameList : public CTabbedFileList {
 public:
  explicit CNameList(const ListWindowKind& kind) : CTabbedFileList(kind) {}
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void DeleteRecords(int flag) override;
  std::int32_t StartTabCommand() const override;
  CRecordList* MakeRecordList() override;
  // File > Export: the highlighted names into a file the user names, in the shape the names
  // import reads (privilege 45); kExportStopped when none is highlighted or the user cancels.
  OSErr ExportHighlighted();
  // The codes of the highlighted names, in the list's order.
  std::vector<std::string> HighlightedCodes();

 private:
  void SumSelection();
};

// Merges the name in use into one the user names among the candidates, inside the list's
// "Delete/Merge Names" transaction; true when merged (the list then deletes the name),
// false to stop deleting. The program installs its Delete & Merge window at start-up; with
// none installed a question (each candidate an answer, then "Cancel") chooses.
class CSelection;

using NameMerger = bool (*)(const std::string& code, const std::vector<std::string>& candidates);
NameMerger InstallNameMerger(NameMerger merger);  // null: the question; answers the one before
bool MergeNameInUse(const std::string& code, const std::vector<std::string>& candidates);

// Print Statements for the list's names: the program installs the Print Statements window,
// given the highlighted names and the listed ones (both the list's). With none installed the
// command goes on to the application, which prints every debtor's.
using NameStatementsPrinter = bool (*)(CSelection& highlighted, CSelection& listed);
NameStatementsPrinter InstallNameStatementsPrinter(NameStatementsPrinter printer);  // answers the one before

// Batch Debtor Receipts for the list's names: the program installs the Debtor Receipts
// window, given the highlighted names' codes (none: the user names each debtor). With none
// installed the command goes on to the application.
using NameReceiptsWindow = void (*)(const std::vector<std::string>& codes);
NameReceiptsWindow InstallNameReceiptsWindow(NameReceiptsWindow window);  // answers the one before

// Payments History with one name highlighted: the program installs what leaves the name's
// code for the Payments History window; the command then goes on to the application.
using NameHistoryRequest = void (*)(const std::string& code);
NameHistoryRequest InstallNameHistoryRequest(NameHistoryRequest request);  // answers the one before
