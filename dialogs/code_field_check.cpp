/*
 * Checks codes typed into form fields (accounts, names, products, jobs, departments, tax rates,
 * asset categories) against their tables and puts the stored code in place of the typed one. A
 * typical check reads the text, searches the table and accepts a single match. Otherwise it runs
 * the modal choice list over the same selection, and some checks can go on from there to a window
 * for a new record. True means the code, or the emptied field, is accepted, and false means it is
 * refused. CodeFields() is state shared between the calls: the Tab hook sets its empty-field flag
 * for the next check to consume, and the department choice and new codes are exchanged through it
 * around the modal windows.
 */
#include "dialogs/code_field_check.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <strings.h>
#include <vector>

#include "accounting/account_types.h"
#include "controls/edit_text.h"
#include "documents/privileges.h"
#include "documents/window_choices.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "dialogs/auto_fill.h"
#include "dialogs/choice_list.h"
#include "dialogs/code_field_state.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/search_expression.h"
#include "storage/field_codec.h"
#include "ui/framework/code_field_hooks.h"
#include "ui/framework/desktop.h"
#include "ui/framework/form.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"
#include "ui/framework/window_factory.h"

namespace {

// A 16-bit field (flags, levels, kinds) as stored.
long long FieldNumber(CRecord& record, std::int16_t field) { return RawValue<std::int16_t>(record, field); }


constexpr std::int16_t kCreateAccounts = 75, kCreateNames = 102, kModifyNames = 103, kCreateProducts = 92,
                       kCreateJobs = 85, kUseCompletedJobs = 128;
constexpr std::int16_t kAccountColumns = 990, kDebtorColumns = 961, kCustomerColumns = 1982, kNameColumns = 982,
                       kItemColumns = 973, kJobColumns = 969, kDepartmentColumns = 991, kTaxColumns = 1799,
                       kAssetCategoryColumns = 969;

// A length-prefixed copy of a text (cut to 255 bytes) for field searches.
struct PText {
  Str255 bytes{};
  explicit PText(const std::string& text) {
    // The length goes into one byte, so it is capped before the cast. Without the cap a
    // 300-character text would wrap to a length of 44.
    bytes[0] = static_cast<unsigned char>(std::min<std::size_t>(text.size(), 255));
    std::copy_n(text.data(), bytes[0], bytes + 1);
  }
};

// The count returned is that of the whole selection after the search has been combined with it,
// not the number of matches. After kSearchRemove it is what is left, and after kSearchNew or
// kSearchNarrow a result of 1 means a unique match.
std::int32_t Search(CSelection& selection, std::int16_t conjunction, std::int16_t field, const std::string& text,
                    std::int16_t relation = kRelationEqual) {
  PText value(text);
  selection.SearchField(conjunction, field, relation, value.bytes, nullptr);
  return selection.Count();
}

std::int32_t SearchNumber(CSelection& selection, std::int16_t conjunction, std::int16_t field, std::int16_t relation,
                          std::intptr_t value) {
  selection.Search(conjunction, field, relation, value);
  return selection.Count();
}

// Only trailing wildcards go: "AB@@" becomes "AB", "@" becomes empty, and "A@B" stays as it is.
std::string StripTrailingAt(std::string text) {
  while (!text.empty() && text.back() == '@') text.pop_back();
  return text;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The search starts at the field's own supervisor and climbs until it meets a form. It gives null
// for a field that sits in none, so callers test the result.
CForm* FormOf(CXEditText& field) {
  for (CBureaucrat* b = field.supervisor; b; b = b->supervisor)
    if (auto* form = dynamic_cast<CForm*>(b)) return form;
  return nullptr;
}

// The code typed (at most bytes); empty and the flag clear: accept at once (answer true in
// accept); empty with the flag: "@". The flag is read once and cleared.
std::string ReadCode(std::string text, std::size_t bytes, bool& acceptEmpty) {
  if (text.size() > bytes) text.resize(bytes);
  acceptEmpty = false;
  // From here on either acceptEmpty is true or the text has at least one character. CheckNameCode
  // relies on that when it calls text.back().
  if (text.empty()) {
    if (!CodeFields().emptyFieldFlag) acceptEmpty = true;
    else text = "@";
  }
  // The flag is cleared for a non-empty text too, so that a Tab noted for one field can't turn a
  // later field's emptiness into "@".
  CodeFields().emptyFieldFlag = false;
  return text;
}

std::string ReadCodeText(CXEditText& field, std::size_t bytes, bool& acceptEmpty) {
  return ReadCode(field.GetText(), bytes, acceptEmpty);
}

// The window typed into is no longer the active one while a modal window runs (the user
// went elsewhere): the check gives up, accepting the code emptied.
bool CheckGivenUp(CWindow* top) {
  // Without a desktop the active window counts as null, so any field that has a window then
  // depends on gModalRunning alone. A null top never gives up.
  CWindow* active = gDesktop ? gDesktop->GetActiveWindowObject() : nullptr;
  return top && top != active && gModalRunning;
}

// Here chosen means that the code came out of the choice list. Only then is the enclosing form
// marked as modified, while the field's own modified flag is set in both cases.
void TakeCode(CXEditText& field, const std::string& code, bool chosen) {
  if (chosen)
    if (CForm* form = FormOf(field)) form->modified = true;
  field.SetText(code);
  field.editFlags |= kEditModified;
  field.Refresh();
}

// The typed text stays in the field for correction, without its trailing "@". The result is false
// so that a check can end with "return Refuse(field)".
bool Refuse(CXEditText& field) {
  StripCodeWildcards(field);
  field.editFlags |= kEditModified;
  return false;
}

bool MayCreate(std::int16_t privilege) { return CheckPrivilege(privilege, true); }

// Candidates that the list may show: codes beginning with "~" never.
void DropHidden(CSelection& candidates, std::int16_t codeField) {
  // The checks call this only just before a list opens, so a "~" code typed in full that matches
  // one record can still be accepted.
  Search(candidates, kSearchRemove, codeField, "~@");
}

// The caller may load record 0 straight away only after kChosen. After kNew the selection says
// nothing about the new record, and the caller has to search or rebuild it.
enum class ListOutcome { kChosen, kNew, kNone };

ListOutcome RunList(CRecord& record, std::int16_t columns, const std::string& text, bool mayCreate,
                    std::int32_t kind, std::int16_t form = kChoicesForm) {
  ChoiceRequest request;
  // The list works on the record's own selection, not on a copy. That is how the choice gets back:
  // the caller loads index 0 of the same record.
  request.candidates = record.Selection();
  request.record = &record;
  request.columnSet = columns;
  request.typedText = text;
  // One trailing wildcard is left out of what the list gets as typed text: "AB@" is passed as
  // "AB".
  if (!request.typedText.empty() && request.typedText.back() == '@') request.typedText.pop_back();
  request.mayCreate = mayCreate;
  request.kind = kind;
  RunChoiceList(request, form);
  if (request.newChosen) return ListOutcome::kNew;
  // The selection itself tells whether a choice was made: exactly one record left is a choice, and
  // any other count is none.
  return record.Selection()->Count() == 1 ? ListOutcome::kChosen : ListOutcome::kNone;
}

// Runs the table's record window modally for a new record (no selection: the window makes
// a new empty one of its table); true when it closed with OK. Nothing opens while the
// program holds no window of the table.
bool RunNewRecordWindow(std::int16_t type, std::int16_t form) {
  CBureaucrat* made = new_by_enum(type);
  auto* window = dynamic_cast<CForm*>(made);
  if (!window) {
    // An object that is not a form can't be run modally. No one else holds it, so it is disposed
    // of here.
    if (made) made->Dispose();
    return false;
  }
  return RunModalForm(window, form, nullptr, nullptr);
}

std::int16_t UserLevel() { return CurrentSecurityLevel; }

// Every account the user may see.
void AllVisibleAccounts(CSelection& accounts) {
  accounts.SelectAll();
  // Below the master level only accounts whose level is at most the user's own remain. From the
  // master level up nothing is filtered.
  if (UserLevel() < kMasterSecurityLevel)
    SearchNumber(accounts, kSearchNarrow, AccountFields::SecurityLevel, kRelationAtMost, UserLevel());
}

// FieldNumber reads a signed 16-bit value, so a stored value with its top bit set arrives with all
// the higher bits set as well. The test is therefore meaningful only for a flag within the low 16
// bits.
bool IsHeading(CRecord& record, std::int16_t flagsField) {
  return (static_cast<std::uint32_t>(FieldNumber(record, flagsField)) & kHeadingFlag) != 0;
}

// An empty, unknown or ambiguous code answers false. A department is barred only when exactly one
// record is found and that record is a heading.
bool DepartmentIsHeading(const std::string& code) {
  if (code.empty()) return false;
  OwnedRecord department = NewRecordOnSelection(kDepartmentTable);
  if (Search(*department->Selection(), kSearchNew, DepartmentFields::Code, code) != 1 || !department->LoadAt(0))
    return false;
  return IsHeading(*department, DepartmentFields::Flags);
}

}  // namespace

void StripCodeWildcards(CXEditText& field) {
  const std::string text = field.GetText();
  const std::string stripped = StripTrailingAt(text);
  // The text is set only when something was stripped, so a field without trailing wildcards is not
  // touched.
  if (stripped != text) field.SetText(stripped);
}

// The checks call this before opening a list. On true the caller must return true at once, because
// the field has already been emptied and its modified flag cleared.
bool AbandonCodeCheck(CXEditText& field) {
  if (!CheckGivenUp(field.TopWindow())) return false;
  field.SetText("");
  field.editFlags &= ~kEditModified;
  return true;
}

namespace {

// What an account check takes: the accounts it may accept (candidates gives them all),
// whether the user's security level also bars accounts found through their ledger, the
// list's department offer, and the description asked for.
struct AccountRules {
  // This must build the selection from scratch on each call. CheckAccountWith calls it again when
  // a search left nothing, after the new-account window and after turning down an account, when
  // the selection no longer holds the full set.
  std::function<void(CSelection&)> candidates;
  // Tested on the single account left by the search or the list. The ledger path doesn't look at
  // it and depends on candidates to leave out what the user may not see.
  bool security = true;
  // Either of these opens the list even when the typed code matches one account. A matching ledger
  // entry is still accepted first.
  bool chooseExplicitly = false, offerDepartments = false;
  std::string* description = nullptr;
  std::string* type = nullptr;
};

// Works on a record of its own, so the caller's narrowed selection survives the test. Headings
// fail, and so does a code that does not match exactly one of the permitted accounts.
bool IsCandidate(const AccountRules& rules, const std::string& code) {
  OwnedRecord check = NewRecordOnSelection(kAccountTable);
  rules.candidates(*check->Selection());
  return Search(*check->Selection(), kSearchNarrow, AccountFields::Code, code) == 1 && check->LoadAt(0) &&
         !IsHeading(*check, AccountFields::Flags);
}

std::string TypeText(CRecord& account) {
  // The type packs two characters into 16 bits, the first in the high byte: 0x424B gives "BK". The
  // unsigned cast keeps sign bits out of the shift.
  const auto type = static_cast<std::uint16_t>(FieldNumber(account, AccountFields::Type));
  return {static_cast<char>(type >> 8), static_cast<char>(type & 0xFF)};
}

// The account's description with the department's after it: " (all depts)" for "@...",
// " (currency delta)" for "~~...", else the department's own in brackets.
std::string AccountDescription(CRecord& account, const std::string& department) {
  std::string text = account.GetFieldString(AccountFields::Description);
  if (department.empty()) return text;
  // Only the first five characters serve as the department code. The part can't be empty here, so
  // part[0] is valid.
  const std::string part = department.substr(0, 5);
  if (part[0] == '@') return text + " (all depts)";
  if (part.rfind("~~", 0) == 0) return text + " (currency delta)";
  OwnedRecord found = NewRecordOnSelection(kDepartmentTable);
  if (Search(*found->Selection(), kSearchNew, DepartmentFields::Code, part) == 1 && found->LoadAt(0)) {
    const std::string own = found->GetFieldString(DepartmentFields::Description);
    if (!own.empty()) text += " (" + own + ")";
  }
  return text;
}

// The account must already be loaded, since its description and type are read from it. The first
// hyphen splits the code: "1100-SALES" has the department "SALES", and "1100" has none.
bool AcceptAccount(CXEditText& field, const AccountRules& rules, CRecord& account, const std::string& code,
                   bool chosen) {
  const std::size_t hyphen = code.find('-');
  const std::string department = hyphen == std::string::npos ? std::string() : code.substr(hyphen + 1);
  if (rules.description) {
    // A code that ends in a hyphen or starts with "@" doesn't name one account, so its description
    // stays empty.
    const bool described = !code.empty() && code.back() != '-' && code[0] != '@';
    *rules.description = described ? AccountDescription(account, department) : std::string();
  }
  if (rules.type) *rules.type = TypeText(account);
  TakeCode(field, code, chosen);
  return true;
}

// The text is tried first as a ledger entry (account and department together) and then as an
// account alone. If neither settles it, the loop runs the list until an account is accepted or the
// user leaves without choosing.
bool CheckAccountWith(CXEditText& field, const AccountRules& rules, std::int32_t kind) {
  if (rules.description) rules.description->clear();
  bool acceptEmpty = false;
  std::string text = ReadCodeText(field, 255, acceptEmpty);
  if (acceptEmpty) return true;
  // With the hyphen added, both forms can be split and searched alike: "1100" becomes "1100-" with
  // the account part "1100", and "1100-SALES" stays as it is with the same account part.
  if (text.find('-') == std::string::npos) text += '-';
  std::string code = text.substr(0, std::min(text.find('-'), AccountTextMax::Code));
  const std::string typed = text;

  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  CSelection& accounts = *account->Selection();
  rules.candidates(accounts);
  Search(accounts, kSearchNarrow, AccountFields::Code, code);

  // A ledger entry of the account and department as typed.
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  // Cleared before anything else can use it. When no list runs, a department left over from an
  // earlier check would otherwise be appended to the result below.
  CodeFields().departmentChoice.clear();
  if (Search(*ledger->Selection(), kSearchNew, LedgerFields::Concat, text) == 1 && ledger->LoadAt(0)) {
    std::string combined = ledger->GetFieldString(LedgerFields::Concat);
    const std::string accountPart = combined.substr(0, combined.find('-'));
    const std::string deptPart =
        combined.find('-') == std::string::npos ? std::string() : combined.substr(combined.find('-') + 1);
    // A ledger entry is not proof enough: its account must be one the rules permit, and neither
    // the account nor the department may be a heading. If this fails, the check goes on with the
    // account search instead of refusing.
    if (IsCandidate(rules, accountPart) && !DepartmentIsHeading(deptPart)) {
      while (!combined.empty() && combined.back() == '-') combined.pop_back();
      // The owner gets a record of its own because the selection of account is still needed for
      // the list if this lookup fails.
      OwnedRecord owner = NewRecordOnSelection(kAccountTable);
      if (Search(*owner->Selection(), kSearchNew, AccountFields::Code, accountPart) == 1 && owner->LoadAt(0))
        return AcceptAccount(field, rules, *owner, combined, false);
    }
  }

  bool showList = rules.chooseExplicitly || rules.offerDepartments || accounts.Count() != 1;
  bool chosen = false;
  for (;;) {
    if (showList) {
      if (AbandonCodeCheck(field)) return true;
      // A code that matched nothing would open an empty list, so all permitted accounts are
      // offered instead. If there were matches, only those are shown.
      if (accounts.Count() == 0) rules.candidates(accounts);
      DropHidden(accounts, AccountFields::Code);
      // The value tells the list how to treat departments. All three starting values, empty, "-"
      // and " ", count as no department further down, so only a code left there by the list is
      // appended to the account.
      CodeFields().departmentChoice = rules.chooseExplicitly ? "" : rules.offerDepartments ? "-" : " ";
      const ListOutcome outcome =
          RunList(*account, kAccountColumns, typed, MayCreate(kCreateAccounts), kind, kAccountChoicesForm);
      if (outcome == ListOutcome::kNew) {
        CodeFields().newAccountCode = StripTrailingAt(code).substr(0, AccountTextMax::Code);
        field.editFlags &= ~kEditModified;
        // The result of the window is not needed. Whether or not an account was made, the
        // candidates are rebuilt and the list runs again, and a new account is picked from there.
        RunNewRecordWindow(kAccountWindowType, kAccountWindowForm);
        rules.candidates(accounts);
        continue;
      }
      if (outcome == ListOutcome::kNone) {
        if (!field.GetText().empty()) StripCodeWildcards(field);
        field.editFlags |= kEditModified;
        return false;
      }
      chosen = true;
    }
    // Exactly one account: accept it unless it is a heading (or above the user's level),
    // or the department chosen with it is a heading.
    if (!account->LoadAt(0)) return Refuse(field);
    const std::string& department = CodeFields().departmentChoice;
    const bool withDepartment = !department.empty() && department[0] != '-' && department != " ";
    if (IsHeading(*account, AccountFields::Flags) ||
        (rules.security && UserLevel() < kMasterSecurityLevel &&
         FieldNumber(*account, AccountFields::SecurityLevel) > UserLevel()) ||
        (withDepartment && DepartmentIsHeading(department))) {
      // The selection holds just the account turned down, so the full set is restored. Setting
      // showList brings up the list even if the account was typed directly.
      rules.candidates(accounts);
      showList = true;
      continue;
    }
    std::string result = account->GetFieldString(AccountFields::Code);
    if (withDepartment) result += "-" + department;
    if (result.size() > 255) result.resize(255);
    return AcceptAccount(field, rules, *account, result, chosen);
  }
}

// The two-character codes of a text of types (any separators between them).
std::vector<std::uint16_t> TypeCodes(const std::string& types) {
  std::vector<std::uint16_t> codes;
  std::string word;
  // The loop runs one step past the end so that the last word is stored too: "bk, cr" gives the
  // codes for BK and CR.
  for (std::size_t i = 0; i <= types.size(); ++i) {
    const bool letter = i < types.size() && std::isalnum(static_cast<unsigned char>(types[i]));
    if (letter) {
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(types[i])));
      continue;
    }
    // A word that is not two characters long becomes 0 and is not dropped. "ABC" thus gives a list
    // of one entry, and TypedAccounts still filters by it; an empty list would mean no filter at
    // all.
    if (!word.empty()) codes.push_back(word.size() == 2 ? TwoCharCode(word[0], word[1]) : 0);
    word.clear();
  }
  return codes;
}

void SearchSystem(CSelection& accounts, std::int16_t conjunction, std::uint16_t system) {
  SearchNumber(accounts, conjunction, AccountFields::System, kRelationEqual, system);
}

// The accounts of a type rule (see CheckAccountCodeForCurrency).
void TypedAccounts(CSelection& accounts, const std::string& type, const std::vector<std::uint16_t>& types,
                   const std::string& searchExpression) {
  const std::uint16_t code = type.size() == 2 ? TwoCharCode(type[0], type[1]) : 0;
  // A type that has a control type selects accounts by their System field. "**" and "*B" are
  // patterns, not type codes, and are kept out of that lookup.
  const bool system = type != "**" && type != "*B" && ControlTypeForAccountType(code) != 0;
  if (system) {
    SearchSystem(accounts, kSearchNew, code);
  } else {
    // The base set is the accounts whose System is two spaces or zero. "**" takes it whole, "*B"
    // adds the accounts with System "BK", and another type narrows the set to accounts of that
    // type.
    SearchSystem(accounts, kSearchNew, TwoCharCode(' ', ' '));
    SearchSystem(accounts, kSearchAdd, 0);
    if (type == "*B") SearchSystem(accounts, kSearchAdd, TwoCharCode('B', 'K'));
    else if (type != "**") SearchNumber(accounts, kSearchNarrow, AccountFields::Type, kRelationEqual, code);
  }
  if (!types.empty()) {
    // The wanted types are joined in a separate selection and then intersected. Narrowing the
    // accounts by one type after another would leave nothing as soon as there were two, since an
    // account has one type.
    OwnedRecord ofTypes = NewRecordOnSelection(kAccountTable);
    CSelection& wanted = *ofTypes->Selection();
    for (std::size_t n = 0; n < types.size(); ++n)
      SearchNumber(wanted, n == 0 ? kSearchNew : kSearchAdd, AccountFields::Type, kRelationEqual, types[n]);
    accounts.IntersectWith(&wanted);
  }
  if (!searchExpression.empty())
    RunSearchExpression(searchExpression.c_str(), &accounts, false, true, nullptr, true);
}

}  // namespace

bool CheckAccountCode(CXEditText& field, bool chooseExplicitly, bool offerDepartments, std::int32_t kind) {
  AccountRules rules;
  rules.candidates = AllVisibleAccounts;
  rules.chooseExplicitly = chooseExplicitly;
  rules.offerDepartments = offerDepartments;
  return CheckAccountWith(field, rules, kind);
}

bool CheckAccountCodeForCurrency(CXEditText& field, const AccountTypeCheck& check, std::string* description,
                                 std::int32_t kind, std::string* type) {
  const std::vector<std::uint16_t> types = TypeCodes(check.types);
  // A search expression takes the place of the single type. With "**" TypedAccounts does not
  // narrow by type, so the expression and the list of types decide.
  const std::string accountType = check.searchExpression.empty() ? check.type : std::string("**");
  AccountRules rules;
  // The lambda refers to locals and to the caller's check. That holds because CheckAccountWith
  // uses the rules only while it runs, and they end with this function.
  rules.candidates = [&](CSelection& accounts) { TypedAccounts(accounts, accountType, types, check.searchExpression); };
  rules.security = false;
  rules.chooseExplicitly = check.chooseExplicitly;
  // With departments on offer the list opens even for an exact account code. Only a matching
  // ledger entry gets a non-empty code accepted without it, unless the check is abandoned.
  rules.offerDepartments = true;
  rules.description = description;
  rules.type = type;
  return CheckAccountWith(field, rules, kind);
}

// Kinds 2 and 2 with " and " give "debtor and creditor", and 1 and 0 give "customer". Any value
// other than 1 or 2 adds nothing, and if both add nothing the answer is "<other>".
std::string DescribeNameKinds(int customerType, int supplierType, const std::string& joiner) {
  std::string customer = customerType == 2 ? "debtor" : customerType == 1 ? "customer" : "";
  std::string supplier = supplierType == 2 ? "creditor" : supplierType == 1 ? "supplier" : "";
  std::string result = customer;
  if (!customer.empty() && !supplier.empty()) result += joiner;
  result += supplier;
  return result.empty() ? "<other>" : result;
}

namespace {

// The kinds are ranked, so a field that wants a customer (1) takes a debtor (2) as well, but not
// the reverse. A kind of 0 sets no condition.
void NarrowToWantedKinds(CSelection& names, int customerType, int supplierType) {
  if (customerType > 0) SearchNumber(names, kSearchNarrow, NameFields::CustomerType, kRelationAtLeast, customerType);
  if (supplierType > 0) SearchNumber(names, kSearchNarrow, NameFields::SupplierType, kRelationAtLeast, supplierType);
}

enum class ChangeAnswer { kChanged, kTryAgain, kShowChoices, kFailed };

// The code exists but is not of the wanted kind: offer to make it one.
ChangeAnswer AskToChangeKind(const std::string& code, int customerType, int supplierType) {
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  // A code that does not stand for exactly one name can't be changed, so the choices are shown
  // without asking.
  if (Search(*name->Selection(), kSearchNew, NameFields::Code, code) != 1 || !name->LoadAt(0))
    return ChangeAnswer::kShowChoices;
  const int hasCustomer = static_cast<int>(FieldNumber(*name, NameFields::CustomerType));
  const int hasSupplier = static_cast<int>(FieldNumber(*name, NameFields::SupplierType));
  const std::string is = DescribeNameKinds(hasCustomer, hasSupplier, " and ");
  const std::string wanted = DescribeNameKinds(customerType, supplierType, " or ");
  const std::string realCode = name->GetFieldString(NameFields::Code);
  const std::string message = realCode + " is a " + is + " and I was expecting a " + wanted + ".";
  const std::string detail = "To make " + realCode + " a " + wanted + " click Change It. (They will still be a " + is +
                             " as well). To try a different code, click Try Again. To get a list of " + wanted +
                             "s, click Show Choices.";
  const int answer =
      DoAlert(message.c_str(), detail.c_str(), 0, nullptr, "Change It", "Try Again", "Show Choices...", 0);
  // The answer is the number of the button: 1 is Change It and 2 is Try Again. Anything else
  // counts as Show Choices.
  if (answer == 2) return ChangeAnswer::kTryAgain;
  if (answer != 1) return ChangeAnswer::kShowChoices;
  if (!CheckPrivilege(kModifyNames, false)) return ChangeAnswer::kFailed;
  StLockedRecord locked(*name);
  // A kind is raised but never lowered. A name that is a supplier (0 and 1) becomes, when a debtor
  // is wanted (2 and 0), both debtor and supplier (2 and 1).
  const auto customer = static_cast<std::int16_t>(std::max(hasCustomer, customerType));
  const auto supplier = static_cast<std::int16_t>(std::max(hasSupplier, supplierType));
  name->SetField(NameFields::CustomerType, &customer);
  name->SetField(NameFields::SupplierType, &supplier);
  name->WriteUnlockAndEnd();
  return ChangeAnswer::kChanged;
}

}  // namespace

bool CheckNameCode(CXEditText& field, NameCheckResult* result, int customerType, int supplierType, bool allowNew,
                   bool promoteNew, std::int32_t kind) {
  // A negative kind asks for the dot rule on top of the kind itself: a code ending in "." is then
  // not accepted. The sign has to be read before std::abs removes it.
  const bool dotRule = customerType < 0 || supplierType < 0;
  customerType = std::abs(customerType);
  supplierType = std::abs(supplierType);
  bool acceptEmpty = false;
  std::string text = ReadCodeText(field, NameTextMax::Code, acceptEmpty);
  if (acceptEmpty) {
    if (result) *result = {};
    return true;
  }
  // Under the dot rule a text such as "AB." can't be a final code, so it is searched as "AB.@",
  // which finds the codes that begin with it.
  if (dotRule && text.back() == '.') text += '@';
  const std::string typed = field.GetText();
  const bool mayCreate = MayCreate(kCreateNames);
  const std::int16_t columns = customerType == 2 && supplierType == 0 ? kDebtorColumns
                               : customerType > 0                      ? kCustomerColumns
                                                                       : kNameColumns;
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  CSelection& names = *name->Selection();
  bool chosen = false;
  for (;;) {
    Search(names, kSearchNew, NameFields::Code, text);
    // Taken before the kinds narrow the selection. This is what tells a code of the wrong kind,
    // which can be changed, from a code that does not exist.
    const bool exists = names.Count() > 0;
    NarrowToWantedKinds(names, customerType, supplierType);
    if (!mayCreate) SearchNumber(names, kSearchNarrow, NameFields::Kind, kRelationAtLeast, 1);
    if (names.Count() != 1 && exists && mayCreate && (customerType == 2 || supplierType == 2) &&
        text.back() != '@') {
      const ChangeAnswer answer = AskToChangeKind(text, customerType, supplierType);
      // The name now has the wanted kind, so the same search is run again and can find it.
      if (answer == ChangeAnswer::kChanged) continue;
      if (answer == ChangeAnswer::kTryAgain || answer == ChangeAnswer::kFailed) return Refuse(field);
      // The next round searches for every name of the wanted kinds. The "@" at the end also keeps
      // the question from being asked a second time.
      text = "@";
      continue;
    }
    if (names.Count() != 1) {
      if (AbandonCodeCheck(field)) return true;
      if (names.Count() == 0) {
        field.SelectAll();
        names.SelectAll();
        if (customerType > 0) SearchNumber(names, kSearchNarrow, NameFields::CustomerType, kRelationAtLeast, customerType);
        else if (supplierType > 0)
          SearchNumber(names, kSearchNarrow, NameFields::SupplierType, kRelationAtLeast, supplierType);
        else if (mayCreate) names.Clear();
        if (!mayCreate) SearchNumber(names, kSearchNarrow, NameFields::Kind, kRelationAtLeast, 1);
      }
      DropHidden(names, NameFields::Code);
      const ListOutcome outcome = RunList(*name, columns, text, allowNew && mayCreate, kind);
      if (outcome == ListOutcome::kNew) {
        CodeFields().newNameCode = StripTrailingAt(text);
        if (promoteNew) {
          // Only the kinds preset for the new name are raised, from customer to debtor and from
          // supplier to creditor. The record is accepted afterwards without another test of its
          // kind.
          if (customerType == 1) customerType = 2;
          if (supplierType == 1) supplierType = 2;
        }
        // The new name is of the kinds the field asks for.
        RememberChoice("newNameTypePreset", static_cast<std::int16_t>(customerType << 8 | supplierType));
        if (!RunNewRecordWindow(kNameWindowType, kNameWindowForm)) return Refuse(field);
        // The window's OK does not say which record was saved, so the name is looked up by code.
        // The field is refused unless exactly one is found.
        Search(names, kSearchNew, NameFields::Code, CodeFields().newNameCode);
        if (names.Count() != 1) return Refuse(field);
      } else if (outcome == ListOutcome::kNone) {
        return Refuse(field);
      }
      chosen = true;
    }
    if (!name->LoadAt(0)) return Refuse(field);
    const std::string code = name->GetFieldString(NameFields::Code);
    if (dotRule && !code.empty() && code.back() == '.') return Refuse(field);
    // Filled only when a name is accepted. An empty field that is accepted resets it above, while
    // a refused or abandoned check leaves the caller's values alone.
    if (result) {
      result->name = name->GetFieldString(NameFields::Name);
      result->colour = static_cast<std::int16_t>(FieldNumber(*name, NameFields::Colour));
      result->currency = name->GetFieldString(NameFields::Currency);
    }
    if (chosen)
      if (CForm* form = FormOf(field)) form->modified = true;
    // A difference in case alone is corrected without setting the modified flag here: "smith" is
    // rewritten as "SMITH", but only a really different code counts as an edit.
    if (!SameIgnoringCase(code, typed)) {
      field.SetText(code);
      field.editFlags |= kEditModified;
    } else if (code != typed) {
      field.SetText(code);
    }
    field.SelectAll();
    field.Refresh();
    return true;
  }
}

bool CheckProductCode(CXEditText& field, bool allowNew, bool shipMethodsOnly, std::int32_t kind) {
  bool acceptEmpty = false;
  const std::string text = ReadCodeText(field, 255, acceptEmpty);
  if (acceptEmpty) return true;
  OwnedRecord item = NewRecordOnSelection(kProductTable);
  CSelection& items = *item->Selection();
  // Has to be repeated after each fresh search or SelectAll, since those replace the selection and
  // lose the restriction.
  const auto narrow = [&] {
    if (shipMethodsOnly) Search(items, kSearchNarrow, ProductFields::Type, "S");
  };
  Search(items, kSearchNew, ProductFields::Code, text);
  narrow();
  // The bar code is tried only when no product code matches. Whichever search finds the product,
  // its Code is what ends up in the field. "@" is left out because it asks for the list, not for a
  // certain product.
  if (items.Count() == 0 && text != "@") {
    Search(items, kSearchNew, ProductFields::BarCode, text);
    narrow();
  }
  bool chosen = false;
  if (items.Count() != 1) {
    if (AbandonCodeCheck(field)) return true;
    if (items.Count() == 0) {
      items.SelectAll();
      narrow();
    }
    DropHidden(items, ProductFields::Code);
    const ListOutcome outcome = RunList(*item, kItemColumns, text, allowNew && MayCreate(kCreateProducts), kind);
    if (outcome == ListOutcome::kNew) {
      CodeFields().newProductCode = StripTrailingAt(text);
      if (!RunNewRecordWindow(kItemWindowType, kItemWindowForm)) return Refuse(field);
      Search(items, kSearchNew, ProductFields::Code, CodeFields().newProductCode);
    } else if (outcome == ListOutcome::kNone) {
      return Refuse(field);
    }
    chosen = true;
  }
  // Tested again because the search after the new-product window can find no record or several.
  if (items.Count() != 1 || !item->LoadAt(0)) return Refuse(field);
  TakeCode(field, item->GetFieldString(ProductFields::Code), chosen);
  return true;
}

namespace {

bool IsCompleted(CRecord& job) {
  return RawValue<std::uint16_t>(job, JobFields::Status) == TwoCharCode('C', 'O');
}

// Completed jobs are never offered.
void DropCompleted(CRecord& job) {
  // The slots are collected first and removed afterwards, because removing a record during the
  // walk would shift the positions that LoadAt counts by.
  std::vector<std::int32_t> slots;
  for (std::int32_t i = 0; i < job.Selection()->Count(); ++i)
    if (job.LoadAt(i) && IsCompleted(job)) slots.push_back(static_cast<std::int32_t>(job.Selection()->CurrentSlot()));
  for (const std::int32_t slot : slots) job.Selection()->RemoveRecordBySlot(slot);
}

// A completed job is used only with the privilege and the user's confirmation.
bool ConfirmJobUse(CRecord& job) {
  // The job must be loaded already. For a completed one the privilege is checked before the
  // question, and only button 1, Use Job, gives true.
  if (!IsCompleted(job)) return true;
  if (!CheckPrivilege(kUseCompletedJobs, false)) return false;
  return DoAlert("Job is marked as Completed. Do you really want to use it?",
                 "The job has already been fully billed, so it should not be used", 0, nullptr, "Use Job",
                 "Don't Use Job", nullptr, 0) == 1;
}

// A code checked as text, as a grid's cell editor holds it: what the check made of it.
struct CodeText {
  std::string text;
  CWindow* top = nullptr;  // the window typed into
  CForm* form = nullptr;
  // kKept stands for an empty text that was accepted, after which the caller has nothing to write
  // back.
  enum { kKept, kTaken, kRefused, kAbandoned } outcome = kKept;
};

// Works on text alone, so that a field and a grid cell can share it. It leaves its verdict in
// outcome, and the callers apply that to whatever holds the code.
bool CheckJobText(CodeText& code, std::int32_t kind) {
  const auto take = [&code](const std::string& text) {
    code.text = text;
    code.outcome = CodeText::kTaken;
    return true;
  };
  const auto refuse = [&code] {
    code.text = StripTrailingAt(code.text);
    code.outcome = CodeText::kRefused;
    return false;
  };
  bool acceptEmpty = false;
  const std::string text = ReadCode(code.text, 255, acceptEmpty);
  if (acceptEmpty) return true;
  OwnedRecord job = NewRecordOnSelection(kJobTable);
  CSelection& jobs = *job->Selection();
  Search(jobs, kSearchNew, JobFields::Code, text);
  // A single match goes through without a list. If the user declines a completed job here, the
  // check is not refused but goes on to the list.
  if (jobs.Count() == 1 && job->LoadAt(0) && ConfirmJobUse(*job)) return take(job->GetFieldString(JobFields::Code));
  for (;;) {
    if (CheckGivenUp(code.top)) {
      code.text.clear();
      code.outcome = CodeText::kAbandoned;
      return true;
    }
    // With no match, or one that was just declined, all jobs are offered. Several matches are kept
    // as they are and shown alone.
    if (jobs.Count() <= 1) jobs.SelectAll();
    DropCompleted(*job);
    DropHidden(jobs, JobFields::Code);
    const ListOutcome outcome = RunList(*job, kJobColumns, text, MayCreate(kCreateJobs), kind);
    if (outcome == ListOutcome::kNew) {
      CodeFields().newJobCode = StripTrailingAt(text).substr(0, JobTextMax::Code);
      CodeFields().jobWindowForField = true;
      const bool made = RunNewRecordWindow(kJobWindowType, kJobWindowForm);
      // Reset before the result is looked at, so that the flag is down again on the refusing path
      // too.
      CodeFields().jobWindowForField = false;
      if (!made) return refuse();
      Search(jobs, kSearchNew, JobFields::Code, CodeFields().newJobCode);
    } else if (outcome == ListOutcome::kNone) {
      return refuse();
    }
    if (jobs.Count() != 1 || !job->LoadAt(0)) return refuse();
    // A job found after the new-job window has not been through DropCompleted, so it may be a
    // completed one and needs the same confirmation.
    if (!ConfirmJobUse(*job)) {
      jobs.SelectAll();
      continue;
    }
    if (code.form) code.form->modified = true;  // chosen from the list
    return take(job->GetFieldString(JobFields::Code));
  }
}

}  // namespace

bool CheckJobCode(CXEditText& field, std::int32_t kind) {
  CodeText code{field.GetText(), field.TopWindow(), FormOf(field)};
  const bool passed = CheckJobText(code, kind);
  switch (code.outcome) {
    // Passes false for chosen because CheckJobText has already marked the form when the job came
    // from the list.
    case CodeText::kTaken: TakeCode(field, code.text, false); break;
    case CodeText::kRefused: Refuse(field); break;
    case CodeText::kAbandoned:
      field.SetText("");
      field.editFlags &= ~kEditModified;
      break;
    case CodeText::kKept: break;
  }
  return passed;
}

// Without a pane there is neither a window nor a form, so the check can't be abandoned and no form
// is marked.
bool CheckJobCode(std::string& code, CPane* within, std::int32_t kind) {
  CForm* form = nullptr;
  for (CBureaucrat* b = within ? within->supervisor : nullptr; b && !form; b = b->supervisor)
    form = dynamic_cast<CForm*>(b);
  CodeText text{code, within ? within->TopWindow() : nullptr, form};
  const bool passed = CheckJobText(text, kind);
  // Written back whatever the outcome: a refused code comes back without its trailing "@", and an
  // abandoned one comes back empty.
  code = text.text;
  return passed;
}

// Without a group a unique match is accepted directly. With a group the list opens even for an
// exact code or an empty one, and holds only departments linked to the group. On false the
// caller's code is unchanged.
bool CheckDepartmentCode(const std::string& group, std::string& code, std::int32_t kind) {
  OwnedRecord department = NewRecordOnSelection(kDepartmentTable);
  CSelection& departments = *department->Selection();
  std::string text = code.empty() ? std::string(CodeFields().emptyFieldFlag ? "@" : "") : code;
  CodeFields().emptyFieldFlag = false;
  if (group.empty()) {
    if (text.empty()) return true;
    if (Search(departments, kSearchNew, DepartmentFields::Code, text) == 1 && department->LoadAt(0)) {
      code = department->GetFieldString(DepartmentFields::Code);
      return true;
    }
    departments.SelectAll();
  } else {
    // Cleared first because the loop below adds the department of each link to whatever the
    // selection already holds.
    departments.Clear();
    OwnedRecord links = NewRecordOnSelection(kLinkTable);
    Search(*links->Selection(), kSearchNew, LinkFields::Group, group);
    for (std::int32_t i = 0; i < links->Selection()->Count(); ++i)
      if (links->LoadAt(i)) Search(departments, kSearchAdd, DepartmentFields::Code, links->GetFieldString(LinkFields::Dept));
  }
  DropHidden(departments, DepartmentFields::Code);
  if (RunList(*department, kDepartmentColumns, text, false, kind) != ListOutcome::kChosen || !department->LoadAt(0))
    return false;
  code = department->GetFieldString(DepartmentFields::Code);
  return true;
}

bool CheckTaxCode(CXEditText& field, bool allowCombined) {
  constexpr int kCombinedRate = 3;
  bool acceptEmpty = false;
  const std::string text = ReadCodeText(field, 255, acceptEmpty);
  if (acceptEmpty) return true;
  OwnedRecord rate = NewRecordOnSelection(kTaxRateTable);
  CSelection& rates = *rate->Selection();
  Search(rates, kSearchNew, TaxRateFields::TaxCode, text);
  // Combined rates are taken out before the count, so one that matches the text can't be accepted
  // or make a single match ambiguous. SelectAll brings them back, hence the same step further
  // down.
  if (!allowCombined) SearchNumber(rates, kSearchRemove, TaxRateFields::Type, kRelationEqual, kCombinedRate);
  bool chosen = false;
  if (rates.Count() != 1) {
    if (AbandonCodeCheck(field)) return true;
    if (rates.Count() == 0) {
      rates.SelectAll();
      if (!allowCombined) SearchNumber(rates, kSearchRemove, TaxRateFields::Type, kRelationEqual, kCombinedRate);
    }
    DropHidden(rates, TaxRateFields::TaxCode);
    if (RunList(*rate, kTaxColumns, text, false, 0) != ListOutcome::kChosen) return Refuse(field);
    chosen = true;
  }
  if (!rate->LoadAt(0)) return Refuse(field);
  const std::string code = rate->GetFieldString(TaxRateFields::TaxCode);
  // A code that already stands in the field exactly as stored is left alone, so passing through
  // the field does not mark it as modified.
  if (chosen || !SameIgnoringCase(code, field.GetText()) || code != field.GetText()) TakeCode(field, code, chosen);
  return true;
}

bool CheckAssetCategoryCode(CXEditText& field) {
  bool acceptEmpty = false;
  const std::string text = ReadCodeText(field, 255, acceptEmpty);
  if (acceptEmpty) return true;
  OwnedRecord category = NewRecordOnSelection(kAssetCatTable);
  CSelection& categories = *category->Selection();
  Search(categories, kSearchNew, AssetCatFields::Code, text);
  bool chosen = false;
  if (categories.Count() != 1) {
    if (AbandonCodeCheck(field)) return true;
    if (categories.Count() == 0) categories.SelectAll();
    DropHidden(categories, AssetCatFields::Code);
    // The list gets no right to create here, so any outcome other than a choice refuses the field.
    if (RunList(*category, kAssetCategoryColumns, text, false, 0) != ListOutcome::kChosen) return Refuse(field);
    chosen = true;
  }
  if (!category->LoadAt(0)) return Refuse(field);
  TakeCode(field, category->GetFieldString(AssetCatFields::Code), chosen);
  return true;
}

// Connects the framework's hooks to these checks. The hooks are handed plain panes, and a pane
// that is not an edit text passes the account check unexamined.
void InstallCodeFieldChecks() {
  CodeFieldHooks& hooks = TheCodeFieldHooks();
  hooks.checkAccount = [](CPane& pane) {
    auto* field = dynamic_cast<CXEditText*>(&pane);
    return !field || CheckAccountCode(*field, false, false, 0);
  };
  hooks.accountTyped = [](CPane& pane) {
    if (auto* field = dynamic_cast<CXEditText*>(&pane)) ShowAccountAutoFill(*field, true);
  };
  // The next check reads this flag. If its field is empty, the text becomes "@" and a list can
  // open, where an empty field would otherwise be accepted at once.
  hooks.emptyFieldTabbed = [] { CodeFields().emptyFieldFlag = true; };
}

// The table name is compared without regard to case, and a table not named here accepts any text.
// Products and names can't be created through this route, while the account and job checks still
// go by the user's privilege.
bool CheckCodeForTable(CXEditText& field, const std::string& table) {
  if (strcasecmp(table.c_str(), "product") == 0) return CheckProductCode(field, false, false, 0);
  if (strcasecmp(table.c_str(), "account") == 0) return CheckAccountCode(field, false, false, 0);
  if (strcasecmp(table.c_str(), "job") == 0) return CheckJobCode(field, 0);
  if (strcasecmp(table.c_str(), "name") == 0) return CheckNameCode(field, nullptr, 0, 0, false, false, 0);
  return true;
}

bool FieldHoldsDate(const std::string& text) {
  // The date reader is tolerant of words; a date has at least one digit.
  Str255 p;
  CToPStr(text.c_str(), p, 255);
  // The digit test comes first, so a text of words alone never reaches the parser. A parsed value
  // of 0 counts as no date.
  if (text.find_first_of("0123456789") != std::string::npos && StartNumFormatter().ParseDate(p) != 0) return true;
  if (!HeadlessFlag) SysBeep();
  return false;
}
