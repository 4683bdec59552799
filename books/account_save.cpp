/*
 * Saves a new or edited account in two stages: checks that may refuse, then one session
 * transaction that writes the account and carries its changes to the ledgers and other tables.
 * Changes are found by comparing the record, which already holds the new values, with the
 * LoadedAccount snapshot. Until the write, ledgers and references are looked up under the loaded
 * code; after the code change they are addressed by the new one. The presets for the next account
 * are process-wide state, replaced by a successful write and cleared by the process state reset.
 */
#include "books/account_save.h"

#include <cmath>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "admin/code_change.h"
#include "books/chart_codes.h"
#include "documents/document_session.h"
#include "foundation/param_text.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/log_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "storage/field_codec.h"
#include "storage/session.h"

namespace {

using namespace posting_records;

AccountPresets sPresets;
const ProcessStateReset kReset([] { sPresets = AccountPresets(); });

constexpr std::uint16_t kBlank = TwoCharCode(' ', ' ');
constexpr std::uint16_t kPL = TwoCharCode('P', 'L'), kBK = TwoCharCode('B', 'K');

// An unset System of 0 reads as two spaces, so one comparison with kBlank covers both forms.
std::uint16_t SystemOf(CRecord& account) {
  const std::uint16_t system = RawField16(account, AccountFields::System);
  return system == 0 ? kBlank : system;
}

// ParamText supplies the text that an alert inserts, so this must be called before the ErrorAlert
// that uses it.
void SetParam0(const std::string& text) {
  Str255 p;
  StringToPStr(text, p);
  ParamText(p, nullptr, nullptr, nullptr);
}

// Whether any record of the table has text in one of the fields.
bool AnyUses(std::int16_t table, std::initializer_list<std::int16_t> fields, const std::string& text) {
  OwnedRecord record = NewRecordOnSelection(table);
  for (std::int16_t field : fields)
    if (SelectText(*record, field, text) > 0) return true;
  return false;
}

// Each ledger of the account ("code-" and "code-DEPT"), read in turn.
template <typename Visit>
void ForEachLedger(const std::string& code, Visit visit) {
  // One record is reused for all the ledgers, so visit must finish with it before returning.
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  if (SelectText(*ledger, LedgerFields::AccountCode, code) == 0) return;
  CSelection* selection = ledger->Selection();
  for (selection->GoToFirst(); !selection->EndSelection(); selection->NextRecord()) visit(*ledger);
}

// Every year-end balance before the current year, back to the first period with history,
// is zero for every ledger of the account.
bool EarlierYearEndsAreZero(const std::string& code) {
  CPeriods* periods = CPeriods::Installed();
  // Without periods there are no year-ends to test, so nothing stands in the way.
  if (!periods) return true;
  const std::int16_t current = periods->Current();
  const std::int16_t first = periods->FirstPeriodWithData();
  bool zero = true;
  ForEachLedger(code, [&](CRecord& ledger) {
    if (ledger.ReadCurrent() != noErr) return;
    // Periods are numbered year * 100 + period. With current 2403, 12 periods a year and first
    // 2207, the loop tests 2312 and 2212, then stops at 2112 because it lies before the first
    // period with data.
    for (std::int16_t year = current / 100 - 1; year >= 0 && zero; --year) {
      const std::int16_t yearEnd = std::int16_t(year * 100 + periods->PeriodsPerYear());
      if (yearEnd < first) break;
      // Balances are doubles, so an amount under 0.0001 counts as zero. The first real balance
      // ends this loop and those of the remaining ledgers.
      if (std::fabs(static_cast<CLedger&>(ledger).RBalance(yearEnd)) >= 0.0001) zero = false;
    }
  });
  return zero;
}

// Always answers false, so a check can show its alert and leave SaveAccount in one statement.
bool Refuse(const char* message, const char* detail) {
  DoAlert(message, detail, 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  return false;
}

// Changes the record buffer only; nothing is written to the database.
void PutCode(CRecord& account, const std::string& code) {
  account.SetTextFromString(AccountFields::Code, code, 8);
}

}  // namespace

const AccountPresets& LastSavedAccount() { return sPresets; }

bool IsProfitAndLossClass(std::uint16_t type) { return CLedger::IsProfitAndLossType(type); }

bool SaveAccount(CRecord& account, const LoadedAccount& loaded, const AccountSaveChoices& choices) {
  const std::string code = ShortText(account, AccountFields::Code);
  const std::uint16_t type = RawField16(account, AccountFields::Type), system = SystemOf(account);
  const std::string group = ShortText(account, AccountFields::Group);
  const std::string category = ShortText(account, AccountFields::Category);
  const auto security = std::int16_t(RawField16(account, AccountFields::SecurityLevel));
  // Stays false for a new account, which has no earlier code to carry over.
  const bool codeChanged = !loaded.isNew && code != loaded.code;

  // The code: present, and not another account's.
  if (code.empty()) return false;
  if ((loaded.isNew || codeChanged)) {
    // The account being edited is still stored under its loaded code, so a match for a new code
    // belongs to another account.
    OwnedRecord others = NewRecordOnSelection(kAccountTable);
    if (SelectText(*others, AccountFields::Code, code) > 0) {
      SetParam0(code);
      ErrorAlert(2, 6);
      return false;
    }
  }
  // The last enabled control account of a system type cannot be disabled.
  if (!loaded.isNew && system != kBlank && code[0] == '~') {
    // A leading ~ marks a disabled account. The new code is not written yet, so an enabled account
    // being disabled is still counted: a count of 1 is that account alone and is refused, while 2
    // leaves another and passes.
    int enabled = 0;
    for (const std::string& other : AccountCodesOfSystem(system))
      if (!other.empty() && other[0] != '~') ++enabled;
    if (enabled <= 1) return Refuse("You cannot disable your only system control account of this type", "");
  }
  // True when an account outside the PL system names itself as its PandL account. It is worked out
  // here but acted on after the write.
  const bool repointPandL = ShortText(account, AccountFields::PandL) == code && system != kPL;
  // The classification is carried over only for an account without a department group.
  const bool classificationChanged = choices.classification != loaded.classification && group.empty();
  if (!loaded.isNew && (codeChanged || group != loaded.group || security != loaded.securityLevel) &&
      choices.usedInOpenWindow)
    return Refuse("Can't change code, group, or security", "The account has been used on an open transaction");

  std::string receiving;
  if (!loaded.isNew) {
    if (group != loaded.group && !group.empty()) {
      // Asked before the transaction opens, so it is not held open while the user chooses. A
      // missing callback counts as a cancel. Removing a group asks nothing and leaves receiving
      // empty.
      receiving = choices.chooseReceivingDepartment ? choices.chooseReceivingDepartment(group, code) : "";
      if (receiving.empty()) {
        PutCode(account, loaded.code);
        return false;
      }
    }
    // Only crossing between profit-and-loss and other types counts: IN to SA stays within the
    // class and passes, whatever the earlier balances.
    const bool classChanged = (type != loaded.type || system != loaded.system) &&
                              IsProfitAndLossClass(type) != IsProfitAndLossClass(loaded.type);
    if (classChanged && !EarlierYearEndsAreZero(loaded.code)) {
      ErrorAlert(2, 161);
      PutCode(account, loaded.code);
      return false;
    }
    // Becoming a bank account is refused while off-ledgers, products or jobs refer to the account.
    // They still hold the loaded code, so that is the one searched for.
    if (system == kBK && loaded.system != kBK &&
        (AnyUses(kOffLedgerTable, {OffLedgerFields::LinkedAccountU, OffLedgerFields::LinkedAccountR}, loaded.code) ||
         AnyUses(kProductTable, {ProductFields::SalesAcct, ProductFields::COGAcct, ProductFields::StockAcct},
                 loaded.code) ||
         AnyUses(kJobTable, {JobFields::WIPAccount}, loaded.code)))
      return Refuse("Can't change this account to a bank account", "It is in use as a linked control account");
  }

  // Opened after the last check that can refuse, and kept to the end of the function so that the
  // account and everything carried over share one transaction.
  StSessionTransaction transaction(loaded.isNew ? kTransAddRecord : kTransModifyRecord);
  if (account.Write() != noErr) return Refuse("The account could not be saved", "");

  if (repointPandL) {
    const std::vector<std::string> pl = AccountCodesOfSystem(kPL);
    if (!pl.empty()) {
      // A second record is used to change the row just written. The account takes the first PL
      // account's code, and the alert then names it.
      OwnedRecord target = NewRecordOnSelection(kAccountTable);
      if (SelectText(*target, AccountFields::Code, code) > 0) {
        target->Selection()->GoToFirst();
        target->ReadWithLock();
        target->SetTextFromString(AccountFields::PandL, pl.front(), 8);
        target->Write();
      }
      SetParam0(pl.front());
      ErrorAlert(2, 100);
    }
  }

  // Set only once the write has succeeded, so a refused save leaves the earlier presets in place.
  sPresets = {type, system, ShortText(account, AccountFields::TaxCode), category};

  if (loaded.isNew) {
    ChangeCode(kCreateAccountLedgers, "", code);
  } else {
    // The code change must come first, because the steps after it look for the ledgers under the
    // new code.
    if (codeChanged) ChangeCode(kChangeAccountCode, loaded.code, code);
    if (category != loaded.category) ChangeCode(kSetLedgerCategory, code, category);
    if (group != loaded.group) {
      ChangeCode(kChangeAcct, code, receiving);
      NotifyTablesChanged({kAccountTable, kLedgerTable});
    }
    if (type != loaded.type || system != loaded.system) {
      // Each ledger keeps its own Type and System, so they must follow the account's or the two
      // would disagree.
      ForEachLedger(code, [&](CRecord& ledger) {
        ledger.ReadWithLock();
        SetField16(ledger, LedgerFields::Type, type);
        SetField16(ledger, LedgerFields::System, system);
        ledger.Write();
      });
      if (gLog) {
        // Unpacks a two-character code into a Pascal string, high byte first: 0x504C becomes the
        // bytes 2, 'P', 'L'. The length of 3 includes the count byte.
        auto two = [](std::uint16_t value) {
          Str255 text;
          text[0] = 2;
          text[1] = static_cast<unsigned char>(value >> 8);
          text[2] = static_cast<unsigned char>(value & 0xFF);
          return std::string(reinterpret_cast<const char*>(text), 3);
        };
        Str255 info1;
        StringToPStr(code, info1);
        const std::string from = two(loaded.type), to = two(type);
        gLog->AddEntry(MakeFourCharCode("CATY"), info1, reinterpret_cast<ConstStr255Param>(from.data()),
                       reinterpret_cast<ConstStr255Param>(to.data()));
      }
    }
    if (security != loaded.securityLevel) {
      SetAccountSecurityLevel(code, security);
      NotifyTablesChanged({kAccountTable, kTransactionTable, kDetailTable});
    }
  }
  // Also runs for a new account, whose ledgers were created above. The code with a bare dash names
  // the account's own ledger, the one without a department.
  if (classificationChanged) {
    OwnedRecord own = NewRecordOnSelection(kLedgerTable);
    if (SelectText(*own, LedgerFields::Concat, code + "-") > 0) {
      own->Selection()->GoToFirst();
      own->ReadWithLock();
      own->SetTextFromString(LedgerFields::Classification, choices.classification, 6);
      own->Write();
    }
  }
  return true;
}
