// CMovementsList: the list pane of detail lines with fields of their parent transactions, on
// the account enquiry's Movements tab and the base of the item and stock enquiries' sales
// movements list (window type 12). Beside the record list's own cells it shows the account
// without the "-" of a line without department; a column -n as the field n of the line's
// transaction (its date, its reference); the debit and credit of a line whose amount is
// negative on one side with nothing on the other on the other side, positive; and the
// statement cell of a reconciled line. A server's row cache is also asked for the six
// hidden columns these cells need. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/object.h"
#include "dialogs/record_list.h"

class CRecord;
class CSelection;

constexpr std::int16_t kMovementsListType = 12;

class CMovementsList : public CRecordList {
 public:
  CMovementsList();
  ~CMovementsList() override;
  std::string GetText(std::int32_t row, std::int16_t column) override;
  std::string GetColumnExpressions() override;
  std::int16_t GetPrintOptionsID() const override;

 protected:
  // The field the column shows; 0 for a column out of range.
  std::int16_t ColumnField(std::int16_t column) const;
  // The line's transaction, read when the line belongs to another than the last one read;
  // null when it is missing.
  CRecord* Parent(CRecord& line);

 private:
  Owned<CSelection> mParents;
  Owned<CRecord> mParent;
  std::uint32_t mLoaded = 0;
};
