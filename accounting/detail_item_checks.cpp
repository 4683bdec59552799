/*
 * Gives a detail line its account from the item it names and decides whether the line may stand.
 * CheckItemDepartment picks the account by transaction type, copies settings from its chart record
 * to the line, then runs the department step and the system-account test, in that order. The line
 * is changed along the way, so a refusal can leave the new account on it. CheckAutoBuild works
 * apart from this, weighing an item's stock against the quantity a line would move.
 */
#include "accounting/detail_item_checks.h"

#include "accounting/account_types.h"
#include "accounting/build_serials.h"
#include "accounting/detail_lines.h"
#include "accounting/job_effects.h"
#include "accounting/stock_check.h"
#include "foundation/num_formatter.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "platform/ui_port.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"

namespace {

constexpr std::uint32_t kItemDepartmentFromLine = 0x20;
constexpr std::uint32_t kItemSalesDepartmentFromLine = 0x40;
constexpr std::uint16_t kAccountNoFlag5 = 0x20;
constexpr std::uint16_t kLineDepartmentFromItem = 0x1;
constexpr std::uint16_t kLineAccountFlag5Clear = 0x40;
constexpr int kSystemAccountAlert = 53;
constexpr int kCostDepartmentAlert = 126;

bool IsSale(std::uint16_t type) { return IsTypeOneOf(type, {"CR", "DI", "QU", "SO"}); }

bool LedgerExists(const std::string& code) {
  return FindRecordByText(kLedgerTable, LedgerFields::Concat, code) != nullptr;
}

// "4000-NTH" gives "4000"; without a hyphen find returns npos and substr keeps the whole text.
std::string AccountPart(const std::string& code) { return code.substr(0, code.find('-')); }

// The account the item gives a line of the type.
std::string ItemAccount(CDetail& line, std::uint16_t type, CProduct& item) {
  if (IsSale(type)) return TextOf(item, ProductFields::SalesAcct);
  // A stocked item bought for a job goes to its cost account instead of its stock account, but
  // only while job costing is on and the line names a job.
  const bool jobCosted = JobPostingServices().JobCosting() && !TextOf(line, DetailFields::JobCode).empty();
  if ((RawField32(item, ProductFields::Flags) & kProductStocked) && !jobCosted) {
    return TextOf(item, ProductFields::StockAcct);
  }
  const std::string cost = TextOf(item, ProductFields::COGAcct);
  // Only a journal falls back to the sales account; for other types the empty result makes
  // CheckItemDepartment refuse the line.
  if (cost.empty() && type == TwoCharCode('J', 'N')) return TextOf(item, ProductFields::SalesAcct);
  return cost;
}

// Fills one alert parameter per call and passes null for the other three, so a message with
// several parameters takes several calls.
void SetParam(int index, const std::string& text) {
  Str255 value = {0};
  StringToPStr(text, value);
  ConstStr255Param params[4] = {nullptr, nullptr, nullptr, nullptr};
  params[index] = value;
  ParamText(params[0], params[1], params[2], params[3]);
}

void SetLineAccount(CDetail& line, const std::string& code) {
  Str255 text = {0};
  StringToPStr(code, text);
  line.SetAccountCode(text);
}

// Null until SetDepartmentChooser is called; CheckDepartment then refuses the line even when the
// user answers "Choose...".
DepartmentChooser sDepartmentChooser = nullptr;

// The department step; false refuses the line.
bool CheckDepartment(CDetail& line, std::uint16_t type, bool quiet, const std::string* department, CProduct& item,
                     const std::string& account) {
  std::string chosen = department ? *department : std::string();
  // Without a department the code ends in a bare hyphen, such as "4000-", and passes only if a
  // ledger exists under exactly that text.
  std::string code = AccountPart(account) + "-" + chosen;
  if (!LedgerExists(code)) {
    if (quiet) return false;
    // The user is told which department failed, and may choose one the account has.
    const std::string text =
        chosen.empty() ? "The sales/purchase control account for this item needs a department. Do you want to choose "
                         "a department now?"
                       : "The department \u201C" + chosen +
                             "\u201D is not valid for the sales/purchase control account for this item. Do you want to "
                             "choose another department now?";
    const int answer = DoAlert(text.c_str(), "", 0, nullptr, "Choose...", "Try Again", nullptr, 0);
    std::string picked;
    if (answer != 1 || !sDepartmentChooser || !sDepartmentChooser(AccountPart(account), picked)) return false;
    chosen = picked;
    code = AccountPart(account) + "-" + chosen;
    // The picked department gets one further lookup; if that fails too, the line is refused
    // without asking again.
    if (!LedgerExists(code)) return false;
  }
  const std::uint32_t itemFlags = RawField32(item, ProductFields::Flags);
  // A stocked sale also posts to the cost account, so that must have the chosen department too:
  // for NTH with cost account 5100, the ledger 5100-NTH must exist. Items carrying only the 0x40
  // bit skip this test.
  if (IsSale(type) && (itemFlags & kProductStocked) && (itemFlags & kItemDepartmentFromLine)) {
    const std::string cost = AccountPart(TextOf(item, ProductFields::COGAcct));
    if (!LedgerExists(cost + "-" + chosen)) {
      if (!quiet) {
        SetParam(0, chosen);
        SetParam(1, TextOf(item, ProductFields::Code));
        SetParam(2, cost);
        ErrorAlert(2, kCostDepartmentAlert);
      }
      return false;
    }
  }
  // Reached only when every ledger needed was found. An earlier refusal leaves the account
  // CheckItemDepartment set, without the department.
  SetLineAccount(line, code);
  SetField16(line, DetailFields::Flags, std::uint16_t(RawField16(line, DetailFields::Flags) | kLineDepartmentFromItem));
  return true;
}

}  // namespace

bool CheckItemDepartment(CDetail& line, std::uint16_t type, bool quiet, const std::string* department,
                         CProduct& item) {
  const std::string account = ItemAccount(line, type, item);
  if (account.empty()) return false;
  SetLineAccount(line, account);
  OwnedRecord chart = FindRecordByText(kAccountTable, AccountFields::Code, AccountPart(account));
  std::uint16_t lineFlags = RawField16(line, DetailFields::Flags);
  if (chart) {
    // The sense is inverted between the two records: the account's bit 0x20 set means the line's
    // bit 0x40 clear, and the other way round. Without a chart record the line keeps its bit as it
    // was.
    if (RawField16(*chart, AccountFields::Flags) & kAccountNoFlag5) {
      lineFlags &= std::uint16_t(~kLineAccountFlag5Clear);
    } else {
      lineFlags |= kLineAccountFlag5Clear;
    }
    SetField16(line, DetailFields::SecurityLevel, RawField16(*chart, AccountFields::SecurityLevel));
  }
  const std::uint32_t itemFlags = RawField32(item, ProductFields::Flags);
  // Sales take the department from the line on either item bit, the listed purchase types only on
  // 0x20. An item with just 0x40 therefore needs a department on DI but not on CI.
  const bool departmentStep =
      IsSale(type) ? (itemFlags & (kItemDepartmentFromLine | kItemSalesDepartmentFromLine)) != 0
                   : IsTypeOneOf(type, {"CI", "CP", "PO"}) && (itemFlags & kItemDepartmentFromLine);
  if (!departmentStep) lineFlags &= std::uint16_t(~kLineDepartmentFromItem);
  // Must be written before CheckDepartment, which reads the flags back from the line and adds its
  // own bit; storing this local copy later would lose that bit.
  SetField16(line, DetailFields::Flags, lineFlags);
  // A trailing hyphen does not count: "4000-NTH" has a department and skips the step, while "4000"
  // and "4000-" do not.
  const bool hasDepartment = account.find('-') != std::string::npos && account.back() != '-';
  if (departmentStep && chart && !TextOf(*chart, AccountFields::Group).empty() && !hasDepartment &&
      !CheckDepartment(line, type, quiet, department, item, account)) {
    return false;
  }
  // Runs after the department step, so an account that passed there can still be refused here.
  // Payments, receipts and journals are not in the list and may use a system account.
  if (chart && IsTypeOneOf(type, {"CI", "DI", "PO", "QU", "SO"}) &&
      ControlTypeForAccountType(RawField16(*chart, AccountFields::System)) != 0) {
    if (!quiet) ErrorAlert(2, kSystemAccountAlert);
    return false;
  }
  return true;
}

bool CheckAutoBuild(CProduct& item, double quantity) {
  const double onHand = item.GetNumber(ProductFields::StockOnHand);
  // The small tolerance keeps rounding in fractional quantities from raising a warning. With 2 on
  // hand, -2 leaves 0 and passes, while -5 leaves -3 and warns. A positive quantity warns too if
  // stock stays below zero.
  if (onHand + quantity >= -0.00001) return false;
  const std::string code = TextOf(item, ProductFields::Code);
  if (RawField32(item, ProductFields::Flags) & kItemBuiltAutomatically) {
    double buildable = 0;
    std::string limits;
    // The number to build is the whole shortfall: 1 on hand and a quantity of -3 needs 2, and
    // stock already at -2 needs 5. When the components suffice, nothing is shown and the result is
    // false.
    if (CheckBuildComponents(item, -quantity - onHand, buildable, limits, nullptr)) return false;
    const std::string text = "Item " + code +
                             " is out of stock and will be auto-built. This will force some components to be in "
                             "negative inventory.";
    const std::string detail = "Parts required: \r\r" + limits;
    RunAlertDialog(text.c_str(), detail.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return true;
  }
  Str255 stock = {0};
  StartNumFormatter().FormatNumber(kQuantityNumberFormat, onHand, stock);
  const std::string text = "Item " + code + " out of stock.";
  const std::string detail = "Current stockholding: " + PStrToString(stock);
  RunAlertDialog(text.c_str(), detail.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  return true;
}

BV_STARTUP_CODE void SetDepartmentChooser(DepartmentChooser chooser) { sDepartmentChooser = chooser; }
