/*
 * Each list is read through a new record on a selection of its own, filled with the whole table or
 * by a search, then walked and sorted by Texts. The results are plain strings, so they stay valid
 * after the record is gone.
 */
#include "books/chart_codes.h"

#include <algorithm>

#include "accounting/ledger_posting_records.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"

namespace {

using namespace posting_records;

// The field's text of every record in the selection the record is bound to, sorted.
std::vector<std::string> Texts(CRecord& record, std::int16_t field) {
  std::vector<std::string> texts;
  CSelection* selection = record.Selection();
  for (selection->GoToFirst(); !selection->EndSelection(); selection->NextRecord())
    if (record.ReadCurrent() == noErr) texts.push_back(ShortText(record, field));
  // Sorted by byte value, so capitals come before small letters. Records that failed to read are
  // left out, and equal texts stay as duplicates.
  std::sort(texts.begin(), texts.end());
  return texts;
}

}  // namespace

std::vector<std::string> GeneralCodes(unsigned char prefix) {
  OwnedRecord general = NewRecordOnSelection(kGeneralTable);
  general->Selection()->SelectAll();
  std::vector<std::string> codes;
  // The kept codes share their first byte, so dropping it leaves them in order: with prefix 'C',
  // "CFOOD" and "CRENT" become "FOOD" and "RENT".
  for (const std::string& code : Texts(*general, GeneralFields::Code))
    if (!code.empty() && static_cast<unsigned char>(code[0]) == prefix) codes.push_back(code.substr(1));
  return codes;
}

std::vector<std::string> TableCodes(std::int16_t table, std::int16_t field) {
  OwnedRecord record = NewRecordOnSelection(table);
  record->Selection()->SelectAll();
  return Texts(*record, field);
}

std::vector<std::string> AccountCodesOfSystem(std::uint16_t system) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  if (account->Selection()->Search(kSearchNew, AccountFields::System, kRelationEqual, std::intptr_t(system)) != noErr)
    return {};
  return Texts(*account, AccountFields::Code);
}

std::vector<std::string> GroupDepartments(const std::string& group) {
  OwnedRecord link = NewRecordOnSelection(kLinkTable);
  // No link for the group gives an empty list.
  if (SelectText(*link, LinkFields::Group, group) == 0) return {};
  return Texts(*link, LinkFields::Dept);
}

std::string PopupList(const std::vector<std::string>& codes) {
  std::string list;
  // The separator goes before each text but the first, so "A" and "B" give "A;B" with no trailing
  // ";".
  for (const std::string& code : codes) list += (list.empty() ? "" : ";") + code;
  return list;
}
