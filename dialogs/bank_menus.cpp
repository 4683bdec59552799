/*
 * Builds account popups by one of two routes: a server document asks its server and keeps the
 * answer, while any other document scans the Account table, filters and sorts the codes, then
 * makes an entry for each. The currency to locate and the single bank are shared state, so
 * SetBankLocateCurrency and SetSingleBankCode must run before the menu is built. BankMenuFor
 * writes the located item back to that state, so BankLocatedItem answers for the latest build
 * only. Codes and entries run in parallel: popup item n stands for codes[n - 1].
 */
#include "dialogs/bank_menus.h"

#include <algorithm>
#include <cctype>

#include "controls/popup.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "documents/privileges.h"
#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "server/client_connection.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "storage/file_system.h"

namespace {

constexpr std::int16_t kReconciledFlag = 0x0001;
constexpr std::int16_t kUnbankedFlag = 0x0002;

// Sent as menu_sel; the one reply to it holds both menu_AP and menu_AR.
constexpr std::int32_t kARAPMenus = 6;

// A bank menu the server made, by the four values that made it.
struct ServerBankMenu {
  std::string proc, locateCurrency, singleBank;
  bool balances = false;
  BankMenu menu;
};

// The two texts serve both as input to the filters and as part of the key of a kept server menu.
// located belongs to the last BankMenuFor call, whichever route it took.
struct BankMenuState {
  std::string locateCurrency, singleBank;
  std::int16_t located = 0;
  std::vector<ServerBankMenu> serverMenus;  // kept for the run
};
BankMenuState sState;

// Assigning a fresh state also drops the kept server menus, so a later run in the same process
// asks again.
const ProcessStateReset kReset([] { sState = {}; });

// The procedure the server runs in place of each filter.
const char* ServerProcedure(BankMenuFilter filter) {
  switch (filter) {
    case BankMenuFilter::kNone: return "";
    case BankMenuFilter::kUnbankedLocal: return "UnBanked_Proc";
    case BankMenuFilter::kActiveLocal: return "RealBank_Proc";
    case BankMenuFilter::kActive: return "AllCurrencies_Proc";
    case BankMenuFilter::kAll: return "AllCurrenciesAndUnbanked_Proc";
    case BankMenuFilter::kReconcilable: return "Reconcile_Proc";
    case BankMenuFilter::kSameCurrency: return "Currency_Proc";
    case BankMenuFilter::kOneBank: return "OneBank_Proc";
    case BankMenuFilter::kSameCurrencyReal: return "Currency_RealBank_Proc";
  }
  // Reached only by a value outside the enumerators; it gives the same empty text as kNone.
  return "";
}

// The connection is tested first, so the hooks are not asked when there is none.
bool ServerDocument() { return gServerConnection && DocumentHooks().IsServerClient(); }

// Empty pieces are kept so that positions hold: "a;;b" gives "a", "" and "b", and "a;" gives "a"
// and "". Only an empty text gives no pieces at all.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return pieces;
    start = end + 1;
  }
}

// The bank menu of a server document: asked once for each set of the four values.
BankMenu ServerBankMenuFor(BankMenuFilter filter) {
  // Read on every call, so a change of privilege selects a different kept menu instead of showing
  // or hiding balances wrongly.
  const bool balances = BankBalancesShown();
  const std::string proc = ServerProcedure(filter);
  // A hit sends nothing. The texts are compared exactly here, so "usd" and "USD" are kept as two
  // menus although the filters treat them alike.
  for (const ServerBankMenu& kept : sState.serverMenus)
    if (kept.proc == proc && kept.balances == balances && kept.locateCurrency == sState.locateCurrency &&
        kept.singleBank == sState.singleBank)
      return kept.menu;
  ServerOperation request(kServerOpBankAccountList);
  request.AddParamInt("sec", CurrentSecurityLevel);
  request.AddParamString("proc", proc);
  request.AddParamInt("bals", balances ? 1 : 0);
  // The text travels as the hex digits of its bytes: "USD" is sent as 555344.
  request.AddParamHexText("locate_currency", sState.locateCurrency);
  request.AddParamHexText("one_bank", sState.singleBank);
  request.DoRequest();
  ServerBankMenu made{proc, sState.locateCurrency, sState.singleBank, balances, {}};
  std::string entries, codes;
  request.GetResponseString("menu", entries);
  request.GetResponseString("codes", codes);
  // The two replies use different separators: entries are parted by ";" and codes by tabs. Their
  // lengths are not compared here, so a caller that pairs them by index has to check, as
  // BankAccountList does.
  made.menu.entries = Split(entries, ';');
  made.menu.codes = Split(codes, '\t');
  made.menu.located = static_cast<std::int16_t>(request.GetResponseLong("currency_index"));
  sState.serverMenus.push_back(made);
  return made.menu;
}

// The size test comes first because std::equal reads as many characters of b as a has. The casts
// matter because tolower is undefined for a negative char. Two empty texts are equal, which is how
// an empty currency to locate finds local accounts.
bool SameLetters(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string SystemCode(CRecord& account) {
  Str255 text;
  account.GetFieldText(AccountFields::System, text);
  return PStrToString(text);
}

// The cast to a signed value is what gives "Flags not negative" its meaning: bit 0x8000 is the
// sign, so 0x8000 reads as -32768 and the account is hidden.
std::int16_t Flags(CRecord& account) { return static_cast<std::int16_t>(RawField16(account, AccountFields::Flags)); }

// The accounts of the System code that the test takes, in code order; loose drops the
// Flags and "~" rules.
template <typename Test>
std::vector<std::string> AccountCodes(const char* system, bool loose, bool allowTilde, Test&& takes) {
  std::vector<std::string> codes;
  if (!gFileSys) return codes;
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  account->Selection()->SelectAll();
  for (std::int32_t i = 0; i < account->Selection()->Count(); ++i) {
    // The System code has to match even in a loose search; rows that do not load are passed over.
    if (!account->LoadAt(i) || SystemCode(*account) != system) continue;
    const std::string code = account->GetFieldString(AccountFields::Code);
    if (!loose && (Flags(*account) < 0 || (!allowTilde && code.rfind('~', 0) == 0))) continue;
    // The caller's test runs in both modes, so a rule placed in it, such as the security level,
    // still holds when loose is true.
    if (takes(*account)) codes.push_back(code);
  }
  // Plain byte order, so digits come before letters: "1020" is listed ahead of "BANK1".
  std::sort(codes.begin(), codes.end());
  return codes;
}

// Walks the whole table and returns the record still loaded at the first exact match, or an empty
// handle when there is none, which callers must test.
OwnedRecord AccountByCode(const std::string& code) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  account->Selection()->SelectAll();
  for (std::int32_t i = 0; i < account->Selection()->Count(); ++i)
    if (account->LoadAt(i) && account->GetFieldString(AccountFields::Code) == code) return account;
  return OwnedRecord();
}

// Finds the ledger row by the account code with a dash and nothing after it: "BANK1" is looked up
// as "BANK1-". Without such a row the balance is 0; without periods, period 0 is asked for.
double CurrentBalance(const std::string& code) {
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  ledger->Selection()->SelectAll();
  const std::string concat = code + "-";
  for (std::int32_t i = 0; i < ledger->Selection()->Count(); ++i)
    if (ledger->LoadAt(i) && ledger->GetFieldString(LedgerFields::Concat) == concat)
      return static_cast<CLedger&>(*ledger).RBalance(gPeriods ? gPeriods->Current() : 0);
  return 0;
}

}  // namespace

// An empty currency is a real choice: it makes the local accounts the ones to locate.
void SetBankLocateCurrency(const std::string& currency) { sState.locateCurrency = currency; }
void SetSingleBankCode(const std::string& code) { sState.singleBank = code; }
std::int16_t BankLocatedItem() { return sState.located; }

// Judges only currency, flags and code. System code, security level and the "~" rule are left to
// the caller. A local account with flag 0x0002 passes kUnbankedLocal and kAll, but not kActive.
bool BankFilterAccepts(BankMenuFilter filter, CRecord& account) {
  const bool local = account.GetFieldString(AccountFields::Currency).empty();
  const bool unbanked = (Flags(account) & kUnbankedFlag) != 0;
  const bool sameCurrency = SameLetters(account.GetFieldString(AccountFields::Currency), sState.locateCurrency);
  switch (filter) {
    case BankMenuFilter::kNone: return local;
    case BankMenuFilter::kUnbankedLocal: return unbanked && local;
    case BankMenuFilter::kActiveLocal: return !unbanked && local;
    case BankMenuFilter::kActive: return !unbanked;
    case BankMenuFilter::kAll: return true;
    case BankMenuFilter::kReconcilable: return (Flags(account) & kReconciledFlag) == 0;
    case BankMenuFilter::kSameCurrency: return sameCurrency;
    case BankMenuFilter::kOneBank: return account.GetFieldString(AccountFields::Code) == sState.singleBank;
    case BankMenuFilter::kSameCurrencyReal: return sameCurrency && !unbanked;
  }
  return false;
}

bool BankBalancesShown() { return CheckPrivilege(kSeeBankBalancesPrivilege, true); }

std::string BankMenuEntry(CRecord& account, bool withBalance) {
  const std::string code = account.GetFieldString(AccountFields::Code);
  std::string entry = code + ": " + account.GetFieldString(AccountFields::Description);
  // Leaving here also saves the ledger scan that CurrentBalance makes for each entry.
  if (!withBalance) return entry;
  Str255 money;
  StartNumFormatter().FormatNumber(gNumFormatter->mMoneyFormat, CurrentBalance(code), money);
  const std::string currency = account.GetFieldString(AccountFields::Currency);
  return entry + ": " + (currency.empty() ? "" : currency + " ") + PStrToString(money);
}

BankMenu BankMenuFor(BankMenuFilter filter) {
  if (ServerDocument()) {
    BankMenu menu = ServerBankMenuFor(filter);
    // Needed for a kept menu too, or BankLocatedItem would still answer for the build before it.
    sState.located = menu.located;
    return menu;
  }
  const bool oneBank = filter == BankMenuFilter::kOneBank;
  auto takes = [&](CRecord& account) {
    // The level is part of the test, so the loose second search cannot reveal an account above the
    // user's level: level 9 stays hidden from a user at 5.
    return std::int32_t(RawField16(account, AccountFields::SecurityLevel)) <= CurrentSecurityLevel &&
           BankFilterAccepts(filter, account);
  };
  std::vector<std::string> codes = AccountCodes("BK", false, oneBank, takes);
  if (codes.empty()) codes = AccountCodes("BK", true, true, takes);
  BankMenu menu;
  menu.codes = codes;
  const bool balances = BankBalancesShown();
  for (const std::string& code : codes) {
    OwnedRecord account = AccountByCode(code);
    if (!account) {
      menu.entries.push_back(code);  // an entry for each code, in step with them
      continue;
    }
    menu.entries.push_back(BankMenuEntry(*account, balances));
    // No break, so the last match wins. The size after the push is the 1-based item: with five
    // entries, the last of them local, and an empty currency to locate, located ends as 5.
    if (SameLetters(account->GetFieldString(AccountFields::Currency), sState.locateCurrency))
      menu.located = static_cast<std::int16_t>(menu.entries.size());
  }
  sState.located = menu.located;
  return menu;
}

std::vector<std::string> MakeBankMenuList(CPopup& popup, BankMenuFilter filter) {
  const BankMenu menu = BankMenuFor(filter);
  // Items are appended, not replaced, so the popup must arrive empty for its item numbers to match
  // the returned codes.
  for (const std::string& entry : menu.entries) popup.AppendLiteralItem(entry);
  const auto current = std::find(menu.codes.begin(), menu.codes.end(), gGlobal->Text("preferredBank"));
  // Popup items count from 1: the second code gives 0-based position 1 and so value 2. With no
  // match, or no codes, the value is 1.
  popup.SetValue(current == menu.codes.end() ? 1 : static_cast<std::int16_t>(current - menu.codes.begin() + 1));
  return menu.codes;
}

std::string MakeARAPAccountList(const std::string& currency, const std::string& systemCode) {
  // An exact comparison, unlike the bank filters: letter case counts, and an empty currency takes
  // only accounts whose own is empty.
  auto inCurrency = [&](CRecord& account) { return account.GetFieldString(AccountFields::Currency) == currency; };
  auto any = [](CRecord&) { return true; };
  // Which accounts qualify is decided before the currency is looked at.
  const bool strictFound = !AccountCodes(systemCode.c_str(), false, false, any).empty();
  std::string text;
  // If ordinary accounts exist only in the local currency, asking for another gives "" and does
  // not fall back to the hidden ones.
  for (const std::string& code : AccountCodes(systemCode.c_str(), !strictFound, !strictFound, inCurrency))
    text += (text.empty() ? "" : ";") + code;
  return text;
}

void FillARAPPopups(const std::string& currency, CPopup& receivables, CPopup& payables) {
  if (!ServerDocument()) {
    receivables.AppendItems(MakeARAPAccountList(currency, "AR"));
    payables.AppendItems(MakeARAPAccountList(currency, "AP"));
    return;
  }
  // One request serves both popups, whereas the local route searches the accounts separately for
  // each.
  ServerOperation request(kServerOpPopupMenuTexts);
  request.AddParamHexText("currency", currency);
  request.AddParamInt("menu_sel", kARAPMenus);
  request.DoRequest();
  payables.AppendItems(request.GetResponseHexString("menu_AP"));
  receivables.AppendItems(request.GetResponseHexString("menu_AR"));
}
