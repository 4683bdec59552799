/*
 * Reads tab-separated budget figures and writes them to ledger records in two passes over the same
 * lines, the first only checking and the second repeating the checks before it writes.
 * CompleteBudgetSettings comes first, because ImportBudgets refuses a period count or first period
 * still left at 0. ImportBudgets then tests privilege, read-only state and period range before
 * handing the text to CBudgetImport. There each line returns its number of errors, and their sum
 * decides whether the second pass starts. Messages and updated ledgers are counted in the caller's
 * ImportResult.
 */
#include "import/budget_import.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "accounting/detail_lines.h"
#include "accounting/shared_locks.h"
#include "documents/document_hooks.h"
#include "foundation/log.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "import/fixed_layout_import.h"
#include "import/importer.h"
#include "import/text_lines.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/ledger_periods.h"
#include "records/name.h"
#include "records/privileges.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr std::size_t kShortestLine = 3;
// The largest budget a ledger keeps (whole units in a 32-bit slot).
constexpr double kLargestBudget = 2147483647.0;

constexpr std::int16_t kMsgNotEnoughFields = 17;
constexpr std::int16_t kMsgTooManyFields = 18;
constexpr std::int16_t kMsgAccountMissing = 21;
constexpr std::int16_t kMsgRecordLocked = 83;

// Fields of the first line, a TAB ending it opening none.
std::int16_t FirstLineValueCount(const std::string& text) {
  const std::vector<std::string> lines = SplitTextLines(text);
  if (lines.empty()) return 0;
  std::string first = lines.front();
  if (!first.empty() && first.back() == '\t') first.pop_back();
  // The code's own cell is taken off: "Account", "P1", "P2" and an ending TAB count as 2. The cap
  // of 1000 keeps the cast to 16 bits from wrapping and is still far above the accepted maximum.
  return std::int16_t(std::min<std::size_t>(SplitTabCells(first).size() - 1, 1000));
}

// The ledger's Concat a line's code stands for.
std::string LedgerConcat(const std::string& code) {
  // A dash is added only to a code of at most eight characters with none among its first seven; a
  // longer code without a dash is looked up as it stands.
  if (code.size() <= 8 && code.substr(0, 7).find('-') == std::string::npos) return code + '-';
  return code;
}

// A budget value: a number (a blank cell is 0) rounded to whole units; false when the text
// is no number or out of range.
bool ReadBudgetValue(const std::string& text, std::int32_t& value) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) {
    value = 0;
    return true;
  }
  // Trailing blanks have to go, since strtod would stop at them and the test for a fully read text
  // would fail.
  const std::string trimmed = text.substr(start, text.find_last_not_of(' ') - start + 1);
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  const double number = std::strtod(trimmed.c_str(), &end);
  // "12x" fails because reading stops before the end. The comparison is negated so that "nan",
  // which strtod accepts, fails too. The limit is the same on both sides of zero, so a value can
  // later be negated without overflow.
  if (end == trimmed.c_str() || *end != 0 || errno != 0 || !(std::fabs(number) <= kLargestBudget)) return false;
  value = std::int32_t(std::lround(number));
  return true;
}

class CBudgetImport {
 public:
  CBudgetImport(const BudgetImportSettings& settings, ImportResult& result) : mSettings(settings), mResult(result) {}

  bool Run(const std::string& text) {
    const std::vector<std::string> lines = SplitTextLines(text);
    // Only an exact 1 drops a line; headings still at -1 keeps the first line as figures.
    const std::size_t first = mSettings.headings == 1 && !lines.empty() ? 1 : 0;
    std::int32_t errors = 0;
    for (mPass = 0; mPass <= 1; ++mPass) {
      errors = 0;
      mResult.updated = 0;
      // Declared inside the loop, the transaction ends with its pass, before the notification
      // after the loop. The checking pass opens none.
      std::unique_ptr<StSessionTransaction> transaction;
      if (mPass == 1) transaction = std::make_unique<StSessionTransaction>(kTransImportInformation);
      // Restarting the count makes both passes give a line the same number in their messages.
      mLine = 0;
      for (std::size_t index = first; index < lines.size(); ++index) {
        ++mLine;
        errors += ImportLine(lines[index]);
      }
      // Without importAfterCheck the run ends after the check, and a clean text then returns true
      // with no ledger updated.
      if (errors > 0 || !mResult.importAfterCheck) break;
    }
    if (mResult.updated > 0) NameServices().NotifyTablesChanged(1001, kLedgerTable, -1);
    return errors == 0;
  }

 private:
  struct Values {
    std::string concat;
    std::vector<std::int32_t> budgets;
  };

  // One line: checked, and written in the import pass; its errors.
  std::int32_t ImportLine(const std::string& raw) {
    if (raw.size() < kShortestLine) return 0;
    Values values;
    std::int32_t errors = ReadLine(raw, values);
    if (errors > 0) return errors;
    Owned<CRecord> ledger = FindRecordByText(kLedgerTable, LedgerFields::Concat, values.concat);
    if (!ledger) {
      Report(kMsgAccountMissing, values.concat);
      return 1;
    }
    // Locking and writing are tried only in the second pass, so kMsgRecordLocked cannot come from
    // the check.
    if (mPass == 0) return 0;
    // The lock is a local object, so it spans the budget changes and the Write below.
    StSharedRecordLock lock(*ledger);
    if (!lock.Held()) {
      Report(kMsgRecordLocked);
      return 1;
    }
    auto& budgets = static_cast<CLedger&>(*ledger);
    std::int16_t period = mSettings.firstPeriod;
    for (const std::int32_t value : values.budgets) {
      budgets.WBudget(period, value, mSettings.budgetB);
      // The last two digits are the period within the year, so plain adding would not do: 112 plus
      // 1 is 113, no period in a year of twelve.
      period = PeriodTable().AddPeriods(period, 1);
    }
    if (ledger->Write() != noErr) {
      Report(kMsgRecordLocked);
      return 1;
    }
    ++mResult.updated;
    return 0;
  }

  // Returns the number of errors. A code too long or surplus values are counted and reading goes
  // on, so one line can report both; too few values or an unreadable one end it at once. The
  // budgets are complete only when the result is 0.
  std::int32_t ReadLine(const std::string& raw, Values& values) {
    const std::vector<std::string> cells = SplitTabCells(raw);
    const std::string code = cells[0];
    std::int32_t errors = 0;
    if (code.size() > LedgerTextMax::Concat) {
      Report(kMsgFieldTooLong, {}, "Account Code");
      ++errors;
    }
    values.concat = LedgerConcat(code);
    const std::size_t wanted = std::size_t(mSettings.periods);
    // A TAB ending the line opens no value.
    std::size_t given = cells.size() - 1;
    // The empty last cell is dropped only when it is one too many. With two periods, "5000", 1, 2
    // and an ending TAB give 3 values, cut to 2; "5000", 1 and an ending TAB give exactly 2, and
    // the last is a blank figure read as 0.
    if (given == wanted + 1 && cells.back().empty()) --given;
    if (given < wanted) {
      Report(kMsgNotEnoughFields);
      return errors + 1;
    }
    if (given > wanted) {
      Report(kMsgTooManyFields);
      ++errors;
    }
    for (std::size_t i = 1; i <= wanted; ++i) {
      std::int32_t value = 0;
      if (!ReadBudgetValue(cells[i], value)) {
        Report(kMsgBadFieldType, {}, "Budget " + std::to_string(i));
        return errors + 1;
      }
      values.budgets.push_back(mSettings.creditsPositive ? -value : value);
    }
    return errors;
  }

  void Report(std::int16_t message, const std::string& p0 = {}, const std::string& p3 = {}) {
    Str255 a = {0}, d = {0};
    StringToPStr(p0, a);
    StringToPStr(p3, d);
    // The parameters must be set before ImportMessageText is called, as it is handed only the line
    // and message numbers.
    ParamText(a, nullptr, nullptr, d);
    LogMessage("[ERROR] %s", ImportMessageText(mLine, message).c_str());
    ++mResult.errors;
  }

  const BudgetImportSettings mSettings;
  ImportResult& mResult;
  std::int16_t mPass = 0;
  std::uint32_t mLine = 0;
};

}  // namespace

BudgetImportSettings CompleteBudgetSettings(const std::string& text, BudgetImportSettings settings) {
  MPeriodTable& periods = PeriodTable();
  if (settings.periods == 0) settings.periods = FirstLineValueCount(text);
  // This applies to a count given by the caller as well as to one taken from the text.
  if (settings.periods < 1 || settings.periods > kMaxBudgetImportPeriods) settings.periods = periods.PeriodsPerYear();
  if (settings.headings < 0) {
    // The byte is read as unsigned because isalpha is undefined for negative values; the test
    // below 0x80 keeps a locale from counting other bytes as letters.
    const std::size_t lead = text.empty() ? 0 : std::size_t(static_cast<unsigned char>(text[0]));
    settings.headings = (std::isalpha(int(lead)) != 0 && lead < 0x80) || lead == ':' || lead == '/' ? 1 : 0;
  }
  if (settings.firstPeriod == 0) settings.firstPeriod = periods.CurrentPeriod();
  // The last period at most 18 after the current one.
  const std::int16_t last = periods.AddPeriods(periods.CurrentPeriod(), kBudgetPeriodsAhead);
  std::int16_t count = 0;
  // Counts the wanted periods that lie no later than the last one. Starting 10 periods ahead with
  // 12 wanted, offsets 10 to 18 count, which gives 9.
  for (std::int16_t p = settings.firstPeriod; count < settings.periods && p <= last; p = periods.AddPeriods(p, 1))
    ++count;
  // A count of 0 means the first period is itself past the last; periods then stays as it is and
  // ImportBudgets judges the range.
  if (count > 0) settings.periods = count;
  return settings;
}

bool ImportBudgets(const std::string& text, const BudgetImportSettings& settings, ImportResult& result) {
  // This flag is the caller's input inside the result, so it has to survive the reset.
  const std::uint8_t importAfterCheck = result.importAfterCheck;
  result = ImportResult{};
  result.importAfterCheck = importAfterCheck;
  const bool permitted = RecordPrivilegeCheck(kImportingPrivilege, true);
  if (!permitted || DocumentHooks().IsReadOnly()) {
    LogMessage("[ERROR] %s", permitted ? "Can't import into a file that has been opened as Read-Only."
                                       : "Importing requires the Importing privilege.");
    result.reserved = 1;
    ++result.errors;
    return false;
  }
  const std::int16_t firstSlot = BudgetSlotOfPeriod(settings.firstPeriod);
  const std::int16_t lastSlot = BudgetSlotOfPeriod(PeriodTable().AddPeriods(settings.firstPeriod, settings.periods - 1));
  // For period 202 this is 2; for 113 it is 13, refused where a year has twelve periods.
  const std::int16_t within = std::int16_t(settings.firstPeriod % 100);
  if (settings.firstPeriod <= 0 || within < 1 || within > PeriodTable().PeriodsPerYear() || settings.periods < 1 ||
      settings.periods > kMaxBudgetImportPeriods || firstSlot < 0 ||
      lastSlot >= kBudgetSlots || lastSlot < firstSlot) {
    LogMessage("[ERROR] That many periods would exceed the range of valid periods.");
    result.reserved = 1;
    ++result.errors;
    return false;
  }
  CBudgetImport run(settings, result);
  const bool imported = run.Run(text);
  // Every path that returns false sets reserved to 1.
  if (!imported) result.reserved = 1;
  return imported;
}
