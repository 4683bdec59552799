// The ABA direct-entry file: 120-character records ended by CR LF; a descriptive record
// (type 0), a detail record (type 1, code 50: credit) per payment and a file total record
// (type 7). The balanced variant adds before the total a detail record with code 13 (debit)
// taking the whole amount from our own account, so that the file nets to zero, and lays out
// account numbers zero-filled when our bank is NAB.
#include "export/aba_bank_files.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "export/bank_account_number.h"
#include "export/bank_file_text.h"
#include "export/data/aba_bank_mnemonics_table.h"
#include "foundation/process_state.h"
#include "platform/tsv_table.h"

using export_data::kAbaBankMnemonicsTable;

using namespace bankfile;

namespace {

constexpr int kBSBLayout = 11;
constexpr std::int16_t kSmallestContext = 56;

// What one file gathers between its steps: the number and sum of payments for the trailer, our
// names and bank from the descriptive record, and our own account from the latest detail record.
struct ABAState {
  std::int32_t count = 0;
  std::int64_t cents = 0;
  std::string ourName32, ourName16;
  std::string ourMnemonic = "???";
  std::string traceBSB, traceAccount;
};
ABAState gBalanced, gUnbalanced;
const ProcessStateReset kResetABA([] { gBalanced = gUnbalanced = ABAState(); });

ABAState& State(bool balanced) { return balanced ? gBalanced : gUnbalanced; }

// Refuses a context smaller than the steps expect with -1. Otherwise it names the file after the
// bank of our own account.
std::int32_t Open(PaymentFileContext* context, void*) {
  if (context->size < kSmallestContext) return -1;
  std::string file;
  ABABankMnemonic(Text(context->ourAccount), &file);
  SetFileName(context, file);
  return 0;
}

// Resets the state, so this step has to run before the file's detail records; run later, it would
// lose their count and sum.
std::int32_t Descriptive(PaymentFileContext* context, void* record, bool balanced) {
  PaymentHeaderInfo* header = static_cast<PaymentHeaderInfo*>(record);
  ABAState& state = State(balanced);
  state = ABAState();
  state.ourName32 = Text(header->ourName);
  NormaliseBankAccountNumber(state.ourName32, 32, 3);
  state.ourName16 = Text(header->ourName);
  NormaliseBankAccountNumber(state.ourName16, 16, 3);
  const std::string ourName = Clean(header->ourName, 26, 15);
  const std::string userId = Clean(header->userId, 6, 4);
  state.ourMnemonic = ABABankMnemonic(Text(header->ourAccount));
  const DayMonthYear date = SplitDate(context->date);
  // The fields add up to 1+17+2+3+7+26+6+12+6+40 = 120 characters, provided the mnemonic has
  // three. The date is printed as day, month and two-digit year, so 5 March 2031 becomes 050331.
  Emit(context, Format("0%17s01%s%7s%s%sPAYMENTS    %02d%02d%02d%40s\r\n", "", state.ourMnemonic.c_str(), "",
                       ourName.c_str(), userId.c_str(), date.day, date.month, date.year % 100, ""));
  return 0;
}

// The BSB (first 7 characters) and the account (after the first 8, by kind) of a number,
// laid out first as a BSB number when it parses as one.
void SplitAccount(std::string number, int accountKind, std::string& bsb, std::string& account) {
  // The layout is tried on a copy, so a number that does not parse is split as it came. For
  // "123-456 7890" the BSB is "123-456", the character after it is skipped, and "7890" is then
  // normalised to 9 characters.
  std::string laidOut = number;
  if (FormatBankAccountNumber(laidOut, kBSBLayout)) number = laidOut;
  bsb = number.substr(0, 7);
  // A number without an account part gives an empty account; substr(8) would throw on one shorter
  // than 8 characters.
  account = number.size() > 8 ? number.substr(8) : std::string();
  NormaliseBankAccountNumber(account, 9, accountKind);
}

// An empty text counts as blank too.
bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Writes one payment and adds it to the state the trailer reads. It relies on the descriptive step
// for ourMnemonic, which decides the account layout in the balanced file.
std::int32_t Detail(PaymentFileContext* context, void* record, bool balanced) {
  PaymentInfo* info = static_cast<PaymentInfo*>(record);
  ABAState& state = State(balanced);
  const std::string toFrom = Clean(info->toFrom, 32, 3);
  const std::string accountName = Clean(info->payeeAccountName, 32, 3);
  std::string description = Clean(info->description, 18, 3);
  // A blank description becomes '?' and is written back to the payment, so the lodgement text
  // chosen below is not blank even without a reference.
  if (IsBlank(description)) {
    description[0] = '?';
    SetText(info->description, description);
  }
  const std::string reference = Clean(info->payeeReference, 18, 3);
  const std::string ourName = Clean(info->ourName, 16, 3);
  Clean(info->ourRef, 12, 3);
  const bool nab = balanced && state.ourMnemonic == "NAB";
  const std::string payeeNumber = Text(info->payeeAccount);
  std::string bsb, account;
  // The payee's number takes kind 4 only when both banks are NAB. Our own, next, needs only our
  // bank to be NAB, and stays in the state for the balanced trailer.
  SplitAccount(payeeNumber, nab && ABABankMnemonic(payeeNumber) == "NAB" ? 4 : 14, bsb, account);
  SplitAccount(Text(info->ourAccount), nab ? 4 : 14, state.traceBSB, state.traceAccount);
  // Blank fields fall back: the account name to toFrom, the reference to the description.
  const std::string& title = IsBlank(accountName) ? toFrom : accountName;
  const std::string& lodgement = IsBlank(reference) ? description : reference;
  const std::int64_t cents = Cents(info->amount);
  // The widths are 1+7+9+1+2+10+32+18+7+9+16+8 = 120. An amount of 125050 cents is printed as
  // 0000125050.
  Emit(context, Format("1%s%s 50%010lld%s%s%s%s%s00000000\r\n", bsb.c_str(), account.c_str(),
                       static_cast<long long>(cents), title.c_str(), lodgement.c_str(), state.traceBSB.c_str(),
                       state.traceAccount.c_str(), ourName.c_str()));
  ++state.count;
  // Summed in whole cents, so the total equals the printed amounts without rounding drift.
  state.cents += cents;
  return 0;
}

// The widths are 8+12+10+10+10+24+6+40 = 120. The amounts are net, credit and debit in that order,
// followed by the number of detail records.
void Total(PaymentFileContext* context, std::int64_t net, std::int64_t credit, std::int64_t debit, std::int32_t count) {
  Emit(context, Format("7999-999%12s%010lld%010lld%010lld%24s%06d%40s\r\n", "", static_cast<long long>(net),
                       static_cast<long long>(credit), static_cast<long long>(debit), "", count, ""));
}

// Debits our own account, as the last detail record left it, with the sum of all payments. Three
// payments totalling 60000 cents give a debit of 60000, then a total with net 0, credit and debit
// 60000 each, and a count of 4, since the debit is a detail record as well.
std::int32_t BalancedTrailer(PaymentFileContext* context, void*) {
  ABAState& state = gBalanced;
  std::string lodgement = Text(context->batch);
  if (lodgement.empty()) lodgement = "EFT";
  NormaliseBankAccountNumber(lodgement, 18, 3);
  Emit(context, Format("1%s%s 13%010lld%s%s%s%s%s00000000\r\n", state.traceBSB.c_str(), state.traceAccount.c_str(),
                       static_cast<long long>(state.cents), state.ourName32.c_str(), lodgement.c_str(),
                       state.traceBSB.c_str(), state.traceAccount.c_str(), state.ourName16.c_str()));
  Total(context, 0, state.cents, state.cents, state.count + 1);
  return 0;
}

// Without a balancing debit the net equals the credit, the debit is 0 and the count is that of the
// payments alone.
std::int32_t UnbalancedTrailer(PaymentFileContext* context, void*) {
  Total(context, gUnbalanced.cents, gUnbalanced.cents, 0, gUnbalanced.count);
  return 0;
}

}  // namespace

std::string ABABankMnemonic(const std::string& account, std::string* file) {
  const TsvTable& data = kAbaBankMnemonicsTable;
  const std::size_t prefixColumn = data.Column("prefix"), mnemonicColumn = data.Column("mnemonic"),
                    fileColumn = data.Column("file");
  // The length is the outer loop, so a three-digit match wins even when a matching two-digit
  // prefix stands earlier in the table.
  for (const std::size_t length : {std::size_t(3), std::size_t(2)}) {
    if (account.size() < length) continue;
    const std::string prefix = account.substr(0, length);
    for (std::size_t row = 0; row < data.rows; ++row) {
      if (prefix != data.Cell(row, prefixColumn)) continue;
      const std::string mnemonic = data.Cell(row, mnemonicColumn);
      // A "-" in the file column means the bank has no file name of its own: "NAB" would then give
      // "NAB.ABA".
      if (file) *file = std::strcmp(data.Cell(row, fileColumn), "-") != 0 ? data.Cell(row, fileColumn) : mnemonic + ".ABA";
      return mnemonic;
    }
  }
  if (file) *file = "unknown_bank.ABA";
  return "???";
}

PaymentStep ABABankFileStep(std::string_view name) {
  struct NamedStep {
    std::string_view name;
    PaymentStep step;
  };
  // Descriptive and Detail serve both variants; the small wrappers fix the balanced flag, which
  // also selects the state. All steps of one file must come from the same variant, or the trailer
  // would read the other's totals.
  static const NamedStep kSteps[] = {
      {"aba_open", &Open},
      {"aba_descriptive_balanced", [](PaymentFileContext* c, void* r) { return Descriptive(c, r, true); }},
      {"aba_descriptive", [](PaymentFileContext* c, void* r) { return Descriptive(c, r, false); }},
      {"aba_detail_balanced", [](PaymentFileContext* c, void* r) { return Detail(c, r, true); }},
      {"aba_detail", [](PaymentFileContext* c, void* r) { return Detail(c, r, false); }},
      {"aba_balanced_trailer", &BalancedTrailer},
      {"aba_total", &UnbalancedTrailer},
  };
  for (const NamedStep& named : kSteps)
    if (named.name == name) return named.step;
  return nullptr;
}
