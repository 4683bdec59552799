// CImportContactPerson and CImportContactMemo: the importers of the rows that hang off a
// name, contact persons (table 12 Contacts, records CPerson) and memos (table 23 Memo,
// records CContact), from tab-separated lines in a fixed column order. The first column is
// the code of the name the row belongs to; each row is numbered after the name's rows
// already stored.
//
// Columns, one row a line:
//   contact persons  name code, Role, Contact, Position, Salutation, DDI, Email, Mobile,
//                    AfterHours, Memo
//   memos            name code, Memo.Date, Memo.Text, Memo.RecallDate
//
// A row whose name does not exist is an error of its line (message 37, or 42 without a
// code), so that the check pass refuses the source before anything is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/fixed_layout_import.h"

class CImportNameRows : public CFixedLayoutImport {
 public:
  std::int32_t ImportRecord() override;
  FixedColumns Columns() const override;

 protected:
  CImportNameRows(std::int16_t table, std::int16_t linkField, std::int16_t orderField, std::vector<std::int16_t> columns);
  std::int32_t ReadColumns() override;
  // Fields a new row gets besides its link and order (memo flags).
  virtual void PrepareRow() {}

 private:
  // The sequence number of the one name the row belongs to; 0 (after a message) when none.
  std::uint32_t FindParent();

  std::int16_t mLinkField;
  std::int16_t mOrderField;
  std::vector<std::int16_t> mColumns;
  std::string mParentCode;
};

class CImportContactPerson : public CImportNameRows {
 public:
  CImportContactPerson();
};

class CImportContactMemo : public CImportNameRows {
 public:
  CImportContactMemo();

 protected:
  void PrepareRow() override;
};
