/*
 * Turns tab-separated text into accounts, ledgers, categories, departments and department groups.
 * Run reads the lines in up to two passes: pass 0 checks and counts, pass 1 writes inside a
 * transaction, and both take the same way through ImportLine. What earlier lines made, or would
 * make, is kept in members such as mGroups, mMembers and mSeenAccounts, so that the check pass can
 * accept later lines that depend on it; they are reset for each pass. Built-in charts are first
 * turned into the same text and then imported without a check pass, after the old chart is
 * deleted.
 */
#include "import/account_import.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "accounting/account_codes.h"
#include "accounting/account_types.h"
#include "accounting/tax_table.h"
#include "documents/document_hooks.h"
#include "documents/periods_and_tax.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "import/data/builtin_chart_ids_table.h"
#include "import/data/builtin_charts_table.h"
#include "import/importer.h"
#include "import/text_lines.h"
#include "import/transaction_fields.h"
#include "platform/tsv_table.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/field_codec.h"
#include "storage/schema.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

using import_data::kBuiltinChartsTable;
using import_data::kBuiltinChartIdsTable;

namespace {

// Selectors of the code change entry: an account's ledgers made, a group's membership changed.
constexpr std::int16_t kCreateLedgersSelector = 0;
constexpr std::int16_t kChangeSetSelector = 8;
// Set in the account's Flags when the heading cell of its line holds a non-zero number.
constexpr std::uint16_t kHeadingOnlyFlag = 0x8000;
// Added to the Flags of a bank account by a "U" directive.
constexpr std::uint16_t kBankingHoldingFlags = 0x0003;
// Country types with a minimal chart of their own (chart id 128 + type); others use 128.
constexpr std::uint32_t kOwnChartTypes = 0x332AF;
constexpr int kFirstChartId = 128;

constexpr std::uint16_t Code2(const char (&code)[3]) { return TwoCharCode(code[0], code[1]); }

// What a line's account type makes: an ordinary balance sheet account, a control account
// of a system type (banks also look at the description), or a profit and loss account that
// names the PL account it closes to.
enum class AccountTypeKind { kOrdinary, kSystem, kProfitAndLoss };
// Pairs an account type code with the way ResolveAccountType treats it.
struct AccountTypeRule {
  std::uint16_t code;
  AccountTypeKind kind;
};
constexpr AccountTypeRule kAccountTypeRules[] = {
    {Code2("CA"), AccountTypeKind::kOrdinary},      {Code2("CL"), AccountTypeKind::kOrdinary},
    {Code2("FA"), AccountTypeKind::kOrdinary},      {Code2("SF"), AccountTypeKind::kOrdinary},
    {Code2("TA"), AccountTypeKind::kOrdinary},      {Code2("TL"), AccountTypeKind::kOrdinary},
    {Code2("AP"), AccountTypeKind::kSystem},        {Code2("AR"), AccountTypeKind::kSystem},
    {Code2("GP"), AccountTypeKind::kSystem},        {Code2("GR"), AccountTypeKind::kSystem},
    {Code2("PL"), AccountTypeKind::kSystem},        {Code2("BK"), AccountTypeKind::kSystem},
    {Code2("IN"), AccountTypeKind::kProfitAndLoss}, {Code2("SA"), AccountTypeKind::kProfitAndLoss},
    {Code2("CS"), AccountTypeKind::kProfitAndLoss}, {Code2("EX"), AccountTypeKind::kProfitAndLoss},
};

// Null for a code without a rule, which ResolveAccountType reports as a bad account type.
const AccountTypeRule* AccountTypeRuleOf(std::uint16_t code) {
  for (const AccountTypeRule& rule : kAccountTypeRules)
    if (rule.code == code) return &rule;
  return nullptr;
}

// A code as codes are kept: ended by its first zero byte (a stored code ends there, so two
// codes that differ only after it are one), upper case, blanks turned into '_'.
std::string CleanCode(const std::string& text, std::size_t limit) {
  // The smaller of limit and the position of the first zero wins; without a zero find gives npos,
  // so limit decides. "ab c" becomes "AB_C".
  std::string code = UpperText(text.substr(0, std::min(limit, text.find('\0'))));
  for (char& c : code)
    if (c == ' ') c = '_';
  return code;
}

// Uses the first two characters in upper case: "cash" gives CA and "c" gives C and a blank. An
// empty cell gives 0, which has no rule.
std::uint16_t TypeCode(const std::string& text) {
  if (text.empty()) return 0;
  const std::string upper = UpperText(text);
  return TwoCharCode(upper[0], upper.size() > 1 ? upper[1] : ' ');
}

// Stores text the way the field's descriptor asks for: long text straight from the string, other
// fields through a Str255 and so from at most 255 bytes. The field number indexes the descriptors
// directly, so it has to belong to the record's own table.
void PutText(CRecord& record, std::int16_t field, const std::string& text) {
  const TableDescriptor* table = SchemaTable(record.TableNumber());
  const FieldDescriptor& descriptor = table->fields[field];
  if (descriptor.IsLongText() || (descriptor.flags & kFieldLongText) != 0) {
    record.SetTextFromString(field, text, std::int16_t(descriptor.length));
    return;
  }
  Str255 p = {0};
  StringToPStr(text.substr(0, 255), p);
  record.SetFieldTextCut(field, p, std::int16_t(descriptor.length));
}

std::string GetText(CRecord& record, std::int16_t field) {
  Str255 text = {0};
  record.ShortFieldText(field, text);
  return PStrToString(text);
}

// Both sides are put in upper case, so "card" is found in "VISA Card".
bool HasNoCase(const std::string& text, std::string_view word) {
  return UpperText(text).find(UpperText(std::string(word))) != std::string::npos;
}

// The General record of a category ("C") or group ("S"), or null.
Owned<CRecord> FindGeneral(char letter, const std::string& code) {
  // Categories and groups share the General table and differ by the letter in front: category
  // "SALES" has the code "CSALES".
  return FindOneByCode(kGeneralTable, GeneralFields::Code, std::string(1, letter) + code);
}

}  // namespace

// One data line, read.
struct CACDImport::Line {
  std::string account;     // the account part of the code
  std::string department;  // the department part
  std::string description;
  // Two characters packed into 16 bits, 0 for an empty cell.
  std::uint16_t type = 0;
  std::string group;
  std::string taxCode;
  std::string category;
  // The PL account that a profit and loss account closes to.
  std::string pandl;
  std::string accountantCode;
  // Go to three consecutive account fields, starting at Category2.
  std::string categories[3];
  std::string bankAccount;
  std::string comments;
  bool heading = false;
  // Written only when the account is created; an update leaves the stored currency alone, and the
  // comments and the heading flag as well.
  std::string currency;
};

// Logs a message under the current line number and counts it in the result if there is one. The
// callers also return the failure, and Run adds it to its own count, so a run without a result
// still knows that it failed.
void CACDImport::Report(std::int16_t message, const std::string& p0, const std::string& p1) {
  Str255 a = {0}, b = {0};
  StringToPStr(p0, a);
  StringToPStr(p1, b);
  ParamText(a, b, nullptr, nullptr);
  LogMessage("[ERROR] %s", ImportMessageText(mLineNumber, message).c_str());
  if (mResult) ++mResult->errors;
}

// Rebuilds the groups and memberships from the document at the start of each pass. Groups, members
// and departments that the check pass only noted must be gone before the writing pass, or it would
// take them for existing and not create them.
void CACDImport::LoadGroups() {
  mGroups.clear();
  mMembers.clear();
  mSeenDepartments.clear();
  OwnedRecord general = NewRecordOnSelection(kGeneralTable);
  CSelection* generals = general->Selection();
  generals->SelectAll();
  for (generals->GoToFirst(); !generals->EndSelection(); generals->NextRecord()) {
    // A record that cannot be read counts as an empty code, which the size test below drops.
    const std::string code = general->ReadCurrent() == noErr ? GetText(*general, GeneralFields::Code) : "";
    if (code.size() > 1 && code[0] == 'S') mGroups.emplace(code.substr(1), 0);
  }
  OwnedRecord link = NewRecordOnSelection(kLinkTable);
  CSelection* links = link->Selection();
  links->SelectAll();
  for (links->GoToFirst(); !links->EndSelection(); links->NextRecord()) {
    if (link->ReadCurrent() != noErr) continue;
    const std::string group = GetText(*link, LinkFields::Group);
    // The insert tells whether the pair of group and department is new, so a repeated link counts
    // once in the group's number of departments.
    if (mMembers.insert(group + "\t" + GetText(*link, LinkFields::Dept)).second) ++mGroups[group];
  }
}

// The check pass writes no departments, so those it would have made are looked up in
// mSeenDepartments before the document is asked.
bool CACDImport::DepartmentKnown(const std::string& code) const {
  return mSeenDepartments.count(code) > 0 || FindOneByCode(kDepartmentTable, DepartmentFields::Code, code);
}

// Makes sure that the group, the department and the membership of the department in the group
// exist, creating them in that order where the options allow it. Returns the number of errors, 0
// or 1.
std::int32_t CACDImport::ImportGroup(const Line& line, bool accountExists) {
  // Worked out before the group is looked up, so that no new group is made for a line whose
  // department is missing or could not be used.
  const bool usableDepartment =
      !line.department.empty() && (DepartmentKnown(line.department) || (mOptions & kAccountImportCreateDepartments));
  auto group = mGroups.find(line.group);
  if (group == mGroups.end()) {
    if ((mOptions & kAccountImportCreateGroups) == 0) {
      Report(kMsgGroupMissing, line.group);
      return 1;
    }
    if (!usableDepartment) {
      Report(kMsgNoDepartment);
      return 1;
    }
    if (mPass == 1) {
      OwnedRecord general = NewRecordOnSelection(kGeneralTable);
      general->Clear();
      PutText(*general, GeneralFields::Code, "S" + line.group);
      PutText(*general, GeneralFields::Description, line.group);
      if (general->Write() != noErr) BV_FAIL("could not write a department group");
    }
    // Entered in both passes; in the check pass this entry is the only trace of the new group, and
    // the group's later lines find it here.
    group = mGroups.emplace(line.group, 0).first;
  }
  if (line.department.empty()) {
    // A new account joins its group's departments; an existing one must name one of them.
    if (group->second == 0 || accountExists) {
      Report(kMsgNoDepartment);
      return 1;
    }
    return 0;
  }
  // A new department needs both options, since it is made here only as a member of a group.
  const bool createDepartments = (mOptions & kAccountImportCreateDepartments) && (mOptions & kAccountImportCreateGroups);
  // A code that starts with "~~" is refused even when the department is known or could be created.
  if (line.department.rfind("~~", 0) == 0 || (!DepartmentKnown(line.department) && !createDepartments)) {
    Report(kMsgDepartmentMissing, line.department);
    return 1;
  }
  if (!DepartmentKnown(line.department)) {
    if (mPass == 1) {
      OwnedRecord department = NewRecordOnSelection(kDepartmentTable);
      department->Clear();
      PutText(*department, DepartmentFields::Code, line.department);
      // The department takes its description from what follows the first comma, less one blank:
      // "Cash, North" gives "North". Without such a text its code serves as the description.
      const std::size_t comma = line.description.find(',');
      std::string description = comma == std::string::npos ? std::string() : line.description.substr(comma + 1);
      if (!description.empty() && description[0] == ' ') description.erase(0, 1);
      PutText(*department, DepartmentFields::Description, description.empty() ? line.department : description);
      if (department->Write() != noErr) BV_FAIL("could not write a department");
    } else {
      // Needed in the check pass only, as the writing pass finds the record it has just written.
      mSeenDepartments.insert(line.department);
    }
  }
  const std::string member = line.group + "\t" + line.department;
  if (mMembers.count(member) == 0) {
    if ((mOptions & kAccountImportCreateGroups) == 0) {
      Report(kMsgNotMember, line.department, line.group);
      return 1;
    }
    if (mPass == 1) {
      OwnedRecord link = NewRecordOnSelection(kLinkTable);
      link->Clear();
      PutText(*link, LinkFields::Dept, line.department);
      PutText(*link, LinkFields::Group, line.group);
      if (link->Write() != noErr) BV_FAIL("could not write a department's group");
      // The group's accounts gain the department's ledgers.
      CarryCodeChange(kChangeSetSelector, line.group, line.department);
    }
    mMembers.insert(member);
    // The count decides whether a later new account may name this group without a department,
    // which needs at least one member.
    ++group->second;
  }
  return 0;
}

// Counterpart of the department description made in ImportGroup: with a department, "Cash, North"
// leaves "Cash" for the account. Without one the whole text is kept, commas included.
std::string CACDImport::AccountDescription(const Line& line) {
  if (line.department.empty()) return line.description;
  return line.description.substr(0, line.description.find(','));
}

// Runs one or two passes over the text and returns true when the last pass run had no errors. With
// checkFirst false the writing pass is the only one; result may be null, and then errors are only
// logged.
bool CACDImport::Run(const std::string& text, bool firstLineIsHeadings, bool checkFirst, ImportResult* result) {
  mResult = result;
  if (result) {
    // This field is input from the caller inside an output structure, so it has to survive the
    // reset.
    const std::uint8_t importAfterCheck = result->importAfterCheck;
    *result = ImportResult{};
    result->importAfterCheck = importAfterCheck;
  }
  const bool permitted = RecordPrivilegeCheck(kImportingPrivilege, true);
  if (!permitted || DocumentHooks().IsReadOnly()) {
    LogMessage("[ERROR] %s", permitted ? "Can't import into a file that has been opened as Read-Only."
                                       : "Importing requires the Importing privilege.");
    if (result) result->reserved = 1;
    return false;
  }
  const std::vector<std::string> lines = SplitTextLines(text);
  std::int32_t errors = 0;
  // mPass is read again after the loop: a run that stops in the check leaves it at 0, a writing
  // pass that completes leaves it at 2.
  for (mPass = checkFirst ? 0 : 1; mPass <= 1; ++mPass) {
    errors = 0;
    mLineNumber = 0;
    // Entries left from the check pass would make the writing pass report accounts without a
    // department as repeated.
    mSeenAccounts.clear();
    LoadGroups();
    mSeenCategories.clear();
    // Both passes count, so without this reset the writing pass would add its numbers to those of
    // the check.
    if (result) result->created = result->updated = 0;
    // Declared inside the loop so that the transaction object is gone when the pass ends, before
    // the table changes are announced below.
    std::unique_ptr<StSessionTransaction> transaction;
    if (mPass == 1) transaction = std::make_unique<StSessionTransaction>(kTransImportInformation);
    // The headings line is dropped before the count starts: line 1 is the first data line,
    // as the other importers count.
    const bool skipHeadings = firstLineIsHeadings && !lines.empty();
    for (std::size_t index = skipHeadings ? 1 : 0; index < lines.size(); ++index) {
      const std::string& raw = lines[index];
      // Counted before blank, comment and directive lines are skipped, so a reported number
      // matches the place in the text.
      ++mLineNumber;
      if (raw.empty() || raw[0] == '#' || raw[0] == '/') continue;
      if (raw[0] == '>') {
        // Directives change records that have to exist already, so the check pass passes over
        // them.
        if (mPass == 1) Directive(raw);
        continue;
      }
      const std::vector<std::string> cells = SplitTabCells(raw);
      // The first seven cells, from the code to the closing PL account, have to be present even if
      // empty; the later ones may be missing.
      if (cells.size() < 7) {
        Report(kMsgNotEnoughFields);
        ++errors;
        continue;
      }
      Line line;
      const std::string code = CleanCode(cells[0], LedgerTextMax::Concat);
      // The first dash separates the account from the department: "1000-N" gives account "1000"
      // and department "N". A further dash stays in the department, and without a dash the
      // department is empty.
      const std::size_t dash = code.find('-');
      line.account = code.substr(0, std::min(dash, AccountTextMax::Code));
      if (dash != std::string::npos) line.department = code.substr(dash + 1, DepartmentTextMax::Code);
      line.description = cells[1];
      line.type = TypeCode(cells[2]);
      line.group = CleanCode(cells[3], 5);
      line.taxCode = UpperText(cells[4]);
      line.category = CleanCode(cells[5], 7);
      line.pandl = CleanCode(cells[6], AccountTextMax::Code);
      // A cell past the end of a short line reads as empty.
      auto optional = [&](std::size_t column) { return column < cells.size() ? cells[column] : std::string(); };
      line.accountantCode = optional(7);
      for (int i = 0; i < 3; ++i) line.categories[i] = optional(8 + std::size_t(i));
      line.bankAccount = optional(11);
      line.comments = optional(13);
      // Empty and non-numeric cells read as 0, so they make no heading.
      line.heading = std::atoi(optional(14).c_str()) != 0;
      line.currency = UpperText(optional(15));
      errors += ImportLine(line);
    }
    // A check that found errors ends the run with nothing written.
    if (errors > 0) {
      if (result) result->created = result->updated = 0;
      break;
    }
    // A check alone ends here with nothing written; the counts say what the import would do.
    if (mPass == 0 && result && !result->importAfterCheck) break;
  }
  if (result && errors > 0) result->reserved = 1;
  // Nothing is announced for a check alone (mPass is 0) or after errors, which have set both
  // counts back to 0.
  if (mPass > 0 && result && result->created + result->updated > 0) {
    NameServices().NotifyTablesChanged(1001, kAccountTable, -1);
    NameServices().NotifyTablesChanged(1001, kLedgerTable, -1);
  }
  // The result belongs to the caller, so the importer does not hold on to it after the run.
  mResult = nullptr;
  return errors == 0;
}

// Takes one line through all checks and then creates or updates its account. The first failing
// check ends the line, so the return value is 0 or 1. ImportGroup and ImportCategory come last
// among the checks because in the writing pass they already create records.
std::int32_t CACDImport::ImportLine(const Line& line) {
  if (line.account.empty()) {
    Report(kMsgAccountCodeMissing);
    return 1;
  }
  // The account as it stands: in the document, or (check pass) earlier in this text.
  Owned<CRecord> existing = FindOneByCode(kAccountTable, AccountFields::Code, line.account);
  // The line feed in front and the tab behind make the match exact: "\n10\t" is found neither in
  // the entry of 100 nor in that of 210.
  const std::string seenKey = "\n" + line.account + "\t";
  const std::size_t seenAt = mSeenAccounts.find(seenKey);
  // An account may come again only to add a department, as in "1000-N" followed by "1000-S".
  if (seenAt != std::string::npos && line.department.empty()) {
    Report(kMsgAccountRepeated, line.account);
    return 1;
  }
  const std::uint16_t existingSystem = existing ? RawField16(*existing, AccountFields::System) : 0;
  // Both 0 and two blanks stand for an account without a system type.
  const bool existingIsSystem = existingSystem != 0 && existingSystem != Code2("  ");

  AccountKind kind;
  // The order matters: the tax code check needs kind.system, which ResolveAccountType fills in.
  if (!ResolveAccountType(line, existingIsSystem, kind) || !CheckAccountTaxCode(line, kind.system)) return 1;
  if (!existing && (mOptions & kAccountImportCreateAccounts) == 0) {
    Report(kMsgAccountMissing, line.account);
    return 1;
  }
  if (!line.group.empty() || !line.department.empty()) {
    // An existing account keeps its group. A line that names neither group nor department does not
    // get here and leaves the stored group alone.
    if (existing && GetText(*existing, AccountFields::Group) != line.group) {
      Report(kMsgGroupChange);
      return 1;
    }
    if (line.group.empty()) {
      Report(kMsgDepartmentWithoutGroup);
      return 1;
    }
    // Accounts whose system type has a control type are not divided into departments.
    if (ControlTypeForAccountType(kind.system) != 0) {
      Report(kMsgSystemDepartment);
      return 1;
    }
    if (ImportGroup(line, existing != nullptr || seenAt != std::string::npos) != 0) return 1;
  }
  if (!ImportCategory(line.category)) return 1;

  // The system type follows the code, so PL account 3000 is entered as "\n3000\tPL\n", the form
  // that ResolveAccountType searches for.
  const std::string seen = seenKey + std::string{char(kind.system >> 8), char(kind.system & 0xFF)} + "\n";
  // A further department of an account made earlier in this text (check pass).
  if (!existing && seenAt != std::string::npos) return 0;
  mSeenAccounts += seen;
  if (existing) {
    // Without the update option an existing account is neither an error nor counted.
    if ((mOptions & kAccountImportUpdateAccounts) == 0) return 0;
    if (mPass == 1) UpdateAccount(*existing, line, kind);
    if (mResult) ++mResult->updated;
    return 0;
  }
  if (mPass == 1) CreateAccount(line, kind);
  if (mResult) ++mResult->created;
  return 0;
}

// Works out what the Type and System fields will hold and which PL account the line closes to.
// Reports the reason and returns false when the type is unknown, the PL account is missing or
// wrong, or a system account would become an ordinary one.
bool CACDImport::ResolveAccountType(const Line& line, bool existingIsSystem, AccountKind& kind) {
  const AccountTypeRule* rule = AccountTypeRuleOf(line.type);
  if (!rule) {
    Report(kMsgBadAccountType);
    return false;
  }
  // The outcome for an ordinary account: its own type, a blank system type and no closing account.
  // The branches below change only what differs.
  kind = AccountKind{line.type, Code2("  "), std::string()};
  if (rule->kind == AccountTypeKind::kSystem) {
    kind.system = line.type;
    kind.type = ControlTypeForAccountType(line.type);
    if (line.type == Code2("BK")) {
      // A bank account counts as CA unless its description says otherwise: "Visa card" gives CL
      // and "Car loan" TL. With both words TL stays, as it is tested last.
      kind.type = Code2("CA");
      if (HasNoCase(line.description, "card")) kind.type = Code2("CL");
      if (HasNoCase(line.description, "loan")) kind.type = Code2("TL");
    }
    return true;
  }
  if (rule->kind == AccountTypeKind::kProfitAndLoss) {
    if (line.pandl.empty()) {
      Report(kMsgPandLMissing);
      return false;
    }
    Owned<CRecord> target = FindOneByCode(kAccountTable, AccountFields::Code, line.pandl);
    const bool pandlInDocument = target && RawField16(*target, AccountFields::System) == Code2("PL");
    // A PL account made by this text counts only if its line comes first, since mSeenAccounts
    // holds just the lines before this one.
    const bool pandlInText = mSeenAccounts.find("\n" + line.pandl + "\tPL\n") != std::string::npos;
    if (!pandlInDocument && !pandlInText) {
      Report(kMsgNotPandL, line.pandl);
      return false;
    }
    kind.pandl = line.pandl;
  }
  // A system account never becomes an ordinary one.
  if (existingIsSystem) {
    Report(kMsgSystemToOrdinary);
    return false;
  }
  return true;
}

bool CACDImport::CheckAccountTaxCode(const Line& line, std::uint16_t system) {
  // Without tax codes to compare with, any code is accepted, an empty one included.
  if (!gTaxTab || gTaxTab->EntryCount() == 0) return true;
  Str255 code = {0};
  StringToPStr(line.taxCode, code);
  const bool bank = system == Code2("BK");
  // A bank account takes only a code that starts with '*' or is a single character, and the tax
  // table has to know it as well.
  if (line.taxCode.empty() || !gTaxTab->HasCode(code) || (bank && line.taxCode[0] != '*' && line.taxCode.size() != 1)) {
    Report(kMsgAccountTaxCode, line.taxCode);
    return false;
  }
  return true;
}

bool CACDImport::ImportCategory(const std::string& category) {
  // No category at all is fine; otherwise the document or an earlier line of this pass has to
  // supply it. The line feeds on both sides keep "AB" from matching "ABC".
  if (category.empty() || FindGeneral('C', category) ||
      mSeenCategories.find("\n" + category + "\n") != std::string::npos)
    return true;
  if ((mOptions & kAccountImportCreateCategories) == 0) {
    Report(kMsgCategoryMissing, category);
    return false;
  }
  mSeenCategories += "\n" + category + "\n";
  if (mPass == 1) {
    OwnedRecord general = NewRecordOnSelection(kGeneralTable);
    general->Clear();
    PutText(*general, GeneralFields::Code, "C" + category);
    // The code serves as the description until a "C" directive sets another text.
    PutText(*general, GeneralFields::Description, category);
    if (general->Write() != noErr) BV_FAIL("could not write a category");
  }
  return true;
}

// Sets the fields that creating and updating have in common. Missing cells arrive as empty strings
// and are written as such, so an update with a short line empties those fields.
void CACDImport::PutLineTexts(CRecord& account, const Line& line, const AccountKind& kind) {
  PutText(account, AccountFields::Category, line.category);
  PutText(account, AccountFields::Description, AccountDescription(line));
  PutText(account, AccountFields::PandL, kind.pandl);
  PutText(account, AccountFields::TaxCode, line.taxCode);
  // Relies on the three category fields having consecutive numbers.
  for (int i = 0; i < 3; ++i) PutText(account, std::int16_t(AccountFields::Category2 + i), line.categories[i]);
  PutText(account, AccountFields::BankAccountNumber, line.bankAccount);
  PutText(account, AccountFields::AccountantCode, line.accountantCode);
}

void CACDImport::UpdateAccount(CRecord& existing, const Line& line, const AccountKind& kind) {
  StLockedRecord locked(existing);
  PutLineTexts(existing, line, kind);
  existing.WriteUnlockAndEnd();
}

// Writes the account and then its ledgers: those of the group's departments through
// CarryCodeChange, or a single ledger made here when the account has no group.
void CACDImport::CreateAccount(const Line& line, const AccountKind& kind) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  account->Clear();
  PutText(*account, AccountFields::Code, line.account);
  SetField16(*account, AccountFields::Type, kind.type);
  SetField16(*account, AccountFields::System, kind.system);
  PutText(*account, AccountFields::Group, line.group);
  PutLineTexts(*account, line, kind);
  PutText(*account, AccountFields::Currency, line.currency);
  PutText(*account, AccountFields::Comments, line.comments);
  const std::uint16_t flags = line.heading ? kHeadingOnlyFlag : 0;
  SetField16(*account, AccountFields::Flags, flags);
  if (account->Write() != noErr) BV_FAIL("could not write an account");
  if (mResult) {
    // Follows the last account written, while firstNewSequence is set once, with 0 meaning that no
    // account has been written yet.
    mResult->nextSequence = account->Selection()->CurrentSequenceNumber();
    if (mResult->firstNewSequence == 0) mResult->firstNewSequence = mResult->nextSequence;
  }
  // An account of a group keeps a ledger per department of the group, as the ledger
  // structure makes them.
  if (!line.group.empty()) {
    CarryCodeChange(kCreateLedgersSelector, "", line.account);
    return;
  }
  // The account's ledger, which postings and balances read.
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  ledger->Clear();
  PutText(*ledger, LedgerFields::AccountCode, line.account);
  PutText(*ledger, LedgerFields::Category, line.category);
  SetField16(*ledger, LedgerFields::Type, kind.type);
  // Postings find control ledgers (receivables, payables, banks, tax) by their system type.
  SetField16(*ledger, LedgerFields::System, kind.system);
  // Comes after the account code is set and before the write. The cast relies on
  // NewRecordOnSelection making a CLedger for the ledger table.
  static_cast<CLedger&>(*ledger).BuildAccountDeptCode();
  if (ledger->Write() != noErr) BV_FAIL("could not write a ledger");
}

// Carries out a line of the form ">letter, code, text" with tabs between the cells. Unknown
// letters and codes without a record are passed over without an error.
void CACDImport::Directive(const std::string& raw) {
  const std::vector<std::string> cells = SplitTabCells(raw.substr(1));
  const std::string letter = cells[0];
  const std::string code = CleanCode(cells.size() > 1 ? cells[1] : std::string(), 20);
  const std::string text = cells.size() > 2 ? cells[2].substr(0, 25) : std::string();
  if (letter == "U") {
    Owned<CRecord> account = FindOneByCode(kAccountTable, AccountFields::Code, code);
    // The flags are meant for bank accounts only, so an account of another system type is left
    // alone.
    if (!account || RawField16(*account, AccountFields::System) != Code2("BK")) return;
    StLockedRecord locked(*account);
    // Or-ed in, so a heading flag set by the account's own line stays.
    const std::uint16_t flags = RawField16(*account, AccountFields::Flags) | kBankingHoldingFlags;
    SetField16(*account, AccountFields::Flags, flags);
    account->WriteUnlockAndEnd();
  } else if (letter == "C" || letter == "D" || letter == "S") {
    // The directive's letter is also the first letter of the General code, so "S" with code "N"
    // changes the description of record "SN".
    Owned<CRecord> general = FindGeneral(letter[0], code);
    if (!general) return;
    StLockedRecord locked(*general);
    PutText(*general, GeneralFields::Description, text);
    general->WriteUnlockAndEnd();
  }
  // The default-account letters name document settings this build does not keep.
}

// The check pass always runs; the writing pass follows only if it found no errors and the caller
// has set result.importAfterCheck.
bool ImportAccountsText(const std::string& text, bool firstLineIsHeadings, bool update, ImportResult& result) {
  CACDImport importer(kAccountImportStandardOptions | (update ? kAccountImportUpdateAccounts : 0));
  return importer.Run(text, firstLineIsHeadings, true, &result);
}

std::string BuiltinChartText(int countryType) {
  // The range test comes first because a shift by 32 or more is undefined. Bit 5 of the mask is
  // set, so type 5 uses chart 133; bit 4 is clear, so type 4 falls back to 128.
  const int id = countryType >= 0 && countryType < 32 && ((kOwnChartTypes >> countryType) & 1)
                     ? kFirstChartId + countryType
                     : kFirstChartId;
  const TsvTable& ids = kBuiltinChartIdsTable;
  std::string chart;
  for (std::size_t row = 0; row < ids.rows; ++row)
    if (std::atoi(ids.Cell(row, 0)) == id) chart = ids.Cell(row, 1);
  std::string text;
  const TsvTable& charts = kBuiltinChartsTable;
  for (std::size_t row = 0; row < charts.rows; ++row) {
    // The first column names the chart a row belongs to; the line itself starts at column 1.
    if (chart != charts.Cell(row, 0)) continue;
    // Account lines keep all their columns; comments, headings and directives end at
    // their last text.
    std::string line;
    const char first = charts.Cell(row, 1)[0];
    std::size_t used = charts.columns - 1;
    // These lines lose their trailing "-" cells, but column 1 always stays.
    if (first == '/' || first == '#' || first == '>')
      while (used > 1 && std::string(charts.Cell(row, used)) == "-") --used;
    for (std::size_t column = 1; column <= used; ++column) {
      const std::string cell = charts.Cell(row, column);
      if (column > 1) line += '\t';
      // "-" stands for an empty cell. Its tab is still written, so the later cells keep their
      // places: "1000", "-", "CA" gives "1000\t\tCA".
      if (cell != "-") line += cell;
    }
    text += line + '\r';
  }
  return text;
}

void ImportBuiltinChartOfAccounts() { ReplaceChartOfAccounts(BuiltinChartText(TaxDocumentSettings().CountryType())); }

void ReplaceChartOfAccounts(const std::string& text) {
  // The chart replaces whatever the document had, department memberships included.
  for (const std::int16_t table : {kAccountTable, kLedgerTable, kDepartmentTable, kLinkTable}) {
    Owned<CSelection> all(NewSelection(table));
    if (all && all->Search(kSearchNew, 0, kRelationAtLeast, std::intptr_t(0)) == noErr) all->DeleteSelection();
  }
  // Categories, department groups and classifications: the General records of "C", "S"
  // and "D" codes.
  OwnedRecord general = NewRecordOnSelection(kGeneralTable);
  CSelection* generals = general->Selection();
  if (generals->Search(kSearchNew, 0, kRelationAtLeast, std::intptr_t(0)) == noErr) {
    // Counting down keeps the indexes still to be visited unaffected when a deletion takes an
    // entry out of the selection.
    for (std::int32_t i = generals->Count() - 1; i >= 0; --i) {
      if (!general->LoadAt(i)) continue;
      const std::string code = GetText(*general, GeneralFields::Code);
      // General records whose code starts with another letter are kept.
      if (!code.empty() && (code[0] == 'C' || code[0] == 'S' || code[0] == 'D')) generals->DeleteRecord();
    }
  }
  // Starts directly with the writing pass and passes no result, so errors show up only in the log.
  CACDImport(kAccountImportStandardOptions).Run(text, false, false, nullptr);
}
