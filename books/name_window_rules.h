// The rules of the name window that need no window: the tab pages and their enabling
// groups, terms and prompt-payment terms as popup and number, the bank account number
// format of the document's country, template codes, the head-office and branch tips of
// codes with a '.', and the allocation rows a split percentage enables. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The FORM items shown on a tab (1 Details ... 6 Autocode); empty outside 1 to 6.
const std::vector<std::int16_t>& NamePageItems(std::int16_t tab);
// The enabling groups of the Pricing & Terms tab.
enum class NameTermsGroup { kDebtor, kCustomer, kCreditor, kGeneral };
const std::vector<std::int16_t>& NameTermsGroupItems(NameTermsGroup group);

// Terms popups: "Next Month;Within Days" (items 1, 2): a stored value and its popup item
// and number; and back. Prompt-payment popups "None;Next Month;Within Days" (items 1-3).
struct TermsEntry {
  std::int16_t item = 2;
  std::int32_t days = 0;
};
TermsEntry TermsToEntry(std::int16_t stored);
std::int16_t EntryToTerms(std::int16_t item, std::int32_t days);
TermsEntry PromptTermsToEntry(std::int16_t stored);
std::int16_t EntryToPromptTerms(std::int16_t item, std::int32_t days);
// The label beside a terms number: "days following", "th day of month".
std::string TermsLabel(bool withinDays);

// The bank account number as the country's bank format has it (country types 0 New
// Zealand, 1 Australia, 13 Nepal); any text for other countries; nothing when a part the
// format needs is missing.
std::optional<std::string> FormatBankAccountNumber(int countryType, const std::string& text);
// The mask shown as the hint "(in the form ...)"; empty for countries without a format.
std::string BankAccountMask(int countryType);

// A template code: the code without its trailing digits; nothing when the code is empty
// or all digits.
std::optional<std::string> TemplateCode(const std::string& code);

// The tip a code with a '.' gives ("" for a code without one): a head-office code ends
// with '.', a branch code names its head office (headOfficeExists: whether a name has it).
std::string BranchCodeTip(const std::string& code, bool headOfficeExists);
// The head-office code of a branch code: up to and including its first '.'.
std::string HeadOfficeCode(const std::string& code);

// The allocation rows a split percentage enables: the first for any percentage but 0,
// the second too unless it is 100.
struct SplitRows {
  bool first = false, second = false;
};
SplitRows SplitRowsFor(double percent);
