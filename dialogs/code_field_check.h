// The checks of code fields: when the user leaves a field into which a record's code of
// another table is typed (an account, optionally "-" and a department; a name; an item; a
// job; a department; a tax rate; an asset category), the window's field check calls one of
// these. A check looks the code up; when exactly one acceptable record matches it writes
// the record's code back into the field (in its stored spelling) and answers true;
// otherwise it opens a choice list (choice_list.h) from which the user picks a record,
// asks for a new one, or cancels (false: the field keeps the typed text, trailing "@"
// removed, and the window keeps the focus there).
//
// Text rules: a trailing "@" matches every code that begins with the text before it, and
// "@text@" every code that contains it; an empty field is accepted unless the window set
// the empty-field flag (leaving it by Tab), when it lists every record. Codes beginning
// with "~" are never offered. Headings (non-posting accounts and departments) and accounts
// above the user's security level are never accepted. New… is offered only to users who
// may create records of the table. Main thread, inside a window's event handling.
#pragma once

#include <cstdint>
#include <string>

class CPane;
class CXEditText;

// Caller kinds the sticky-note flags and the choice list read.
constexpr std::int32_t kShipMethodKind = 33;
// Record windows opened by New… (window types of the window factory, and their forms).
constexpr std::int16_t kAccountWindowType = 0, kNameWindowType = 4, kItemWindowType = 9, kJobWindowType = 10;
constexpr std::int16_t kAccountWindowForm = 3114, kNameWindowForm = 19833, kItemWindowForm = 19699,
                       kJobWindowForm = 8637;

bool CheckAccountCode(CXEditText& field, bool chooseExplicitly, bool offerDepartments, std::int32_t kind);
// An account of a type: type "**" any ordinary account (no system type), "*B" those and the
// bank accounts, a system type (AP, AR, BK, GP, GR, PL) its accounts, any other two
// characters the ordinary accounts of that type; types (two-character codes, any
// separators; "" none) narrow them to those types, and a search expression (then the type
// is "**") to the accounts it matches. The user's security level bars none of them; the
// list offers departments unless the choice must be explicit. The account's description
// (and its department's in brackets) and its type go out when asked.
struct AccountTypeCheck {
  std::string type = "**";
  std::string types;
  std::string searchExpression;
  bool chooseExplicitly = false;
};
bool CheckAccountCodeForCurrency(CXEditText& field, const AccountTypeCheck& check, std::string* description,
                                 std::int32_t kind, std::string* type = nullptr);
// The check of a field whose codes come from the table a word names ("product", "account",
// "job" or "name", letter case ignored); any other word accepts the field.
bool CheckCodeForTable(CXEditText& field, const std::string& table);
// The leave-field check of a date field: the text holds a date (at least one digit that the
// date reader takes); otherwise a beep (unless headless) and false.
bool FieldHoldsDate(const std::string& text);

// Names: customerType and supplierType are the least kind wanted (0 none, 1 customer or
// supplier, 2 debtor or creditor); a negative value turns on the dot rule (a text ending
// in "." is a prefix). The name's Name, colour and currency are returned when asked.
struct NameCheckResult {
  std::string name;
  std::int16_t colour = 0;
  std::string currency;
};
bool CheckNameCode(CXEditText& field, NameCheckResult* result, int customerType, int supplierType, bool allowNew,
                   bool promoteNew, std::int32_t kind);
// "debtor" / "customer", the joiner, "creditor" / "supplier"; "<other>" when empty.
std::string DescribeNameKinds(int customerType, int supplierType, const std::string& joiner);

bool CheckProductCode(CXEditText& field, bool allowNew, bool shipMethodsOnly, std::int32_t kind);
bool CheckJobCode(CXEditText& field, std::int32_t kind);
// The job check of a code typed in a pane that is no field (a grid's cell): code becomes the
// job found or chosen, or loses its trailing "@" when refused.
bool CheckJobCode(std::string& code, CPane* within, std::int32_t kind);
// No field: code is replaced by the chosen department's. With a department group the
// group's departments are listed, always.
bool CheckDepartmentCode(const std::string& group, std::string& code, std::int32_t kind);
bool CheckTaxCode(CXEditText& field, bool allowCombined);
bool CheckAssetCategoryCode(CXEditText& field);

// Removes every trailing "@" from the field's text.
void StripCodeWildcards(CXEditText& field);
// The abandon rule: the field's window is not the active one while a modal loop runs: the
// field is emptied and the check answers true without a list.
bool AbandonCodeCheck(CXEditText& field);

// Installs the account checks and dropdowns for the framework's windows (code_field_hooks.h);
// called by the composition root at start-up.
void InstallCodeFieldChecks();
