// CNameListPane: the record list of the Names window. Beside the fields it shows the debtor
// balance (-1, DBalance as money with the name's currency code in front) and a "•" for a name
// holding an outstanding overpayment (-2); what creditors are owed (CCurrent) as money and
// Hold as "Yes" or nothing. Sorting by the balance sorts by DBalance; sorting by the
// overpayment mark puts the names with one together (after the others ascending). Its
// context menu offers Print Statements for highlighted names. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/record_list.h"

// Column fields of the names list.
constexpr std::int16_t kNameBalanceColumn = -1, kNameOverpaymentColumn = -2;

class CNameListPane : public CRecordList {
 public:
  std::string GetText(std::int32_t row, std::int16_t column) override;
  std::string VirtualColumnText(std::int16_t field) override;
  bool SortByVirtualColumn(CSelection& selection, std::int16_t field, std::uint32_t direction) override;
  // Print Statements for highlighted names.
  void AddContextCommands(CContextMenu& menu) override;

 protected:
  // Copy writes the names export.
  OSErr WriteTextExport(CSelection& records, CTextFile& file) override;
};
