// CACDImport: the importer of a chart of accounts from tab-separated text in a fixed column
// order (code, description, type, department group, tax code, category, P&L account, then
// optionally accountant's code, categories 2 to 4, bank account number, colour, comments,
// heading flag and currency). Comment lines begin "/", heading lines "#", directive lines
// ">" (document defaults named by a letter). Each new account gets its ledger; a code
// "4000-RETL" with a department group names a department of the group, made with its
// membership when the options allow, and the account keeps a ledger per department. A check pass
// that writes nothing may run first; the import pass writes inside one database
// transaction. Both the shared import operation (":/ACCOUNT") and a new document's
// built-in chart use it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "import/import_result.h"

class CRecord;

// What a run may do (options).
constexpr std::uint32_t kAccountImportCreateAccounts = 0x1;
constexpr std::uint32_t kAccountImportCreateDepartments = 0x2;
constexpr std::uint32_t kAccountImportCreateGroups = 0x4;
constexpr std::uint32_t kAccountImportCreateCategories = 0x8;
constexpr std::uint32_t kAccountImportUpdateAccounts = 0x10;
// The options of the built-in chart and of a user's import (plus update when asked).
constexpr std::uint32_t kAccountImportStandardOptions = 0xf;

// Messages of the accounts importer (string list 138).
constexpr std::int16_t kMsgGroupChange = 2;
constexpr std::int16_t kMsgDepartmentWithoutGroup = 3;
constexpr std::int16_t kMsgGroupMissing = 4;
constexpr std::int16_t kMsgDepartmentMissing = 5;
constexpr std::int16_t kMsgNotMember = 6;
constexpr std::int16_t kMsgNoDepartment = 7;
constexpr std::int16_t kMsgCategoryMissing = 8;
constexpr std::int16_t kMsgNotEnoughFields = 17;
constexpr std::int16_t kMsgBadAccountType = 19;
constexpr std::int16_t kMsgNotPandL = 20;
constexpr std::int16_t kMsgAccountMissing = 21;
constexpr std::int16_t kMsgAccountRepeated = 22;
constexpr std::int16_t kMsgPandLMissing = 23;
constexpr std::int16_t kMsgAccountTaxCode = 24;
constexpr std::int16_t kMsgAccountCodeMissing = 32;
constexpr std::int16_t kMsgSystemDepartment = 35;
constexpr std::int16_t kMsgSystemToOrdinary = 46;

class CACDImport {
 public:
  explicit CACDImport(std::uint32_t options) : mOptions(options) {}

  // Imports text (lines ended by CR, LF or CR LF). With checkFirst a check pass runs first
  // and the import pass only when it found no error, so a text with errors changes
  // nothing. result (optional) gets the counts, the errors and the sequence numbers of
  // the new accounts. Each error is logged as "[ERROR] Line n: message". True when the
  // last pass ended without errors. Refused on a read-only document.
  bool Run(const std::string& text, bool firstLineIsHeadings, bool checkFirst, ImportResult* result);

 private:
  struct Line;
  // The account type, system type and profit and loss account a line makes.
  struct AccountKind {
    std::uint16_t type = 0;
    std::uint16_t system = 0;
    std::string pandl;
  };
  // One line of the text in the current pass: checked, and written in the import pass;
  // 1 when it has an error (reported), else 0.
  std::int32_t ImportLine(const Line& line);
  // The kind of account the line's type makes; false (reported) when the type is unknown,
  // a profit and loss account names no PL account, or a system account would become an
  // ordinary one.
  bool ResolveAccountType(const Line& line, bool existingIsSystem, AccountKind& kind);
  // The line's tax code is one of the tax table's (a bank's one letter or '*' code).
  bool CheckAccountTaxCode(const Line& line, std::uint16_t system);
  // A category the document lacks is made when the options allow; false (reported) otherwise.
  bool ImportCategory(const std::string& category);
  // The texts an update and a new account both take from the line.
  static void PutLineTexts(CRecord& account, const Line& line, const AccountKind& kind);
  void UpdateAccount(CRecord& existing, const Line& line, const AccountKind& kind);
  // The new account with its ledger (an account of a group: the group's ledgers).
  void CreateAccount(const Line& line, const AccountKind& kind);
  void Directive(const std::string& line);
  // The document's department groups with their department counts and memberships.
  void LoadGroups();
  bool DepartmentKnown(const std::string& code) const;
  // The group and department of a line: checked, and made where the options allow (the
  // group's General record, the department, its membership and the group's new ledgers).
  std::int32_t ImportGroup(const Line& line, bool accountExists);
  // The account's part of the Description: before a comma on a departmental line.
  static std::string AccountDescription(const Line& line);
  void Report(std::int16_t message, const std::string& p0 = {}, const std::string& p1 = {});

  std::uint32_t mOptions;
  std::int16_t mPass = 0;  // 0 check, 1 import
  std::uint32_t mLineNumber = 0;
  ImportResult* mResult = nullptr;
  // The check pass's view of what the import pass will have made: account code -> system
  // type, and the categories.
  std::string mSeenAccounts;  // "\n" CODE "\t" SYSTEM "\n" ...
  std::string mSeenCategories;
  std::map<std::string, std::int32_t> mGroups;  // group -> number of departments
  std::set<std::string> mMembers;               // GROUP "\t" DEPT
  std::set<std::string> mSeenDepartments;       // made by this text (check pass)
};

// The accounts import of the shared import operation and of a user's file: text (the
// data or the file's bytes), an optional headings line, existing accounts updated with
// update; checked whole before anything is written. True when it ran without errors.
bool ImportAccountsText(const std::string& text, bool firstLineIsHeadings, bool update, ImportResult& result);

// Replaces the open document's chart (accounts, ledgers, categories and groups) with the
// minimal built-in chart of its country: the required control accounts, the bank accounts
// and the tax accounts named by the country's tax family. A new document's routine.
void ImportBuiltinChartOfAccounts();
// Replaces the open document's chart as ImportBuiltinChartOfAccounts does, with a plain
// chart text of its own.
void ReplaceChartOfAccounts(const std::string& text);
// The minimal built-in chart text of a country type (lines ended by a carriage return).
std::string BuiltinChartText(int countryType);
