// The New Zealand formats. Four are comma-separated lines (ASB, National, and the ANZ/BNZ/
// Kiwibank family with header, detail and trailer records), two fixed-width (WestPac and
// TSB). Texts are cleaned in place by kind before they are written; amounts are cents
// except National's dollars. The family's trailer carries a hash total of the payees'
// branch and account numbers (branch * 10^7 + account), its rightmost 11 digits.
#include "export/nz_bank_files.h"

#include <cstdint>
#include <string>

#include "export/bank_account_number.h"
#include "export/bank_file_text.h"
#include "foundation/dates.h"
#include "foundation/process_state.h"
#include "platform/ui_port.h"

using namespace bankfile;

namespace {

// The running state of the formats with a header (reset by it). Totals are 64-bit: the
// driver refuses a file whose total does not fit the records' fields.
struct RunningTotals {
  std::int32_t count = 0;
  std::int64_t cents = 0;
  // A double holds whole numbers exactly up to 2^53, about 9.0 * 10^15, far above the 11 digits
  // that one payee's branch and account can add.
  double hash = 0;
  // Used by the TSB records only: one digit of each payee account, summed for the S record.
  std::int32_t digitSum = 0;
  // Used by WestPac only, as the number of the next line.
  std::int32_t sequence = 0;
};
// One set for each layout, kept between steps because a step sees only its own record. The ANZ and
// BNZ headers both clear gFamily, so a header has to run before the detail records, or the trailer
// would include the totals of the file before.
RunningTotals gFamily, gWestPac, gTSB;
const ProcessStateReset kResetNZTotals([] { gFamily = gWestPac = gTSB = RunningTotals(); });

std::int32_t Named(PaymentFileContext* context, const char* name) {
  SetFileName(context, name);
  return 0;
}

std::int32_t ASBOpen(PaymentFileContext* context, void*) {
  SetFileName(context, "FASTNET.CSV");
  // The first byte of a length-prefixed text is its length, so 0 means that no batch was typed.
  // The nonzero answer below stops the export before a file is made.
  if (context->batch[0] == 0) {
    DoAlert("The Batch may not be blank", "ASB Fastnet requires a batch number", 0, nullptr, kDefaultButtons, nullptr,
            nullptr, 0);
    return -128;
  }
  return 0;
}

std::int32_t ASBLine(PaymentFileContext* context, void* record) {
  PaymentInfo* info = static_cast<PaymentInfo*>(record);
  const std::string batch = Clean(context->batch, 30, 0);
  const std::string ourAccount = Clean(info->ourAccount, 0, 5);
  const std::string payeeAccount = Clean(info->payeeAccount, 0, 5);
  // The cleaning changes the texts themselves, so it has to come before Text reads them for the
  // line. Some pointers share one text (payerReference and payeeRef are both ourRef), which is
  // then cleaned more than once.
  for (unsigned char* text : {info->ourName, info->nameCode, info->ourRef, info->description, info->payerParticulars,
                              info->payerCode, info->payerReference, info->payeeParticulars, info->payeeCode,
                              info->payeeRef, info->payeeReference})
    Clean(text, 12, 1);
  Clean(info->toFrom, 99, 1);
  const DayMonthYear date = SplitDate(context->date);
  // %02d is only a minimum width, so the year prints in full, as in 2024/03/05. An amount of 12.34
  // becomes 0000001234. The last payment gets no line break, so the file ends right after its
  // text.
  Emit(context, Format("%s,%02d/%02d/%02d,%s,%010.0f,%s,%s,%s,%s,%s,%s,%s,%s%s", batch.c_str(), date.year, date.month,
                       date.day, ourAccount.c_str(), info->amount * 100.0, Text(info->payerParticulars).c_str(),
                       Text(info->payerCode).c_str(), Text(info->payerReference).c_str(), payeeAccount.c_str(),
                       Text(info->payeeParticulars).c_str(), Text(info->payeeCode).c_str(),
                       Text(info->payeeRef).c_str(), Text(info->toFrom).c_str(), info->last ? "" : "\r\n"));
  return 0;
}

std::int32_t NationalLine(PaymentFileContext* context, void* record) {
  PaymentInfo* info = static_cast<PaymentInfo*>(record);
  const std::string payeeAccount = Clean(info->payeeAccount, 0, 7);
  Clean(info->toFrom, 20, 1);
  for (unsigned char* text :
       {info->ourRef, info->analysis, info->nameCode, info->description, info->payeeReference, info->ourName})
    Clean(text, 12, 1);
  // The amount stays in dollars with two decimals, so 12.5 is written as 12.50. Unlike the ASB
  // lines, the last one is ended by CR LF too.
  Emit(context, Format("%1.2f,%s,%s,%s,%s,%s,%s,%s,%s\r\n", info->amount, payeeAccount.c_str(),
                       Text(info->toFrom).c_str(), Text(info->ourRef).c_str(), Text(info->analysis).c_str(),
                       Text(info->nameCode).c_str(), Text(info->description).c_str(),
                       Text(info->payeeReference).c_str(), Text(info->ourName).c_str()));
  return 0;
}

// Writes the payment date first and today's date second, both with four-digit years.
std::int32_t ANZHeader(PaymentFileContext* context, void*) {
  gFamily = RunningTotals();
  const DayMonthYear date = SplitDate(context->date), today = SplitDate(DateToday());
  Emit(context, Format("1,,,,,,%04d%02d%02d,%04d%02d%02d,\r\n", date.year, date.month, date.day, today.year,
                       today.month, today.day));
  return 0;
}

// Differs from the ANZ header in carrying our account and in its two-digit years: 5 March 2024 is
// 240305.
std::int32_t BNZHeader(PaymentFileContext* context, void* record) {
  gFamily = RunningTotals();
  const std::string ourAccount = Clean(static_cast<PaymentHeaderInfo*>(record)->ourAccount, 0, 12);
  const DayMonthYear date = SplitDate(context->date), today = SplitDate(DateToday());
  Emit(context, Format("1,,,,%s,7,%02d%02d%02d,%02d%02d%02d,\r\n", ourAccount.c_str(), date.year % 100, date.month,
                       date.day, today.year % 100, today.month, today.day));
  return 0;
}

std::int32_t FamilyRecord2(PaymentFileContext* context, void* record) {
  PaymentInfo* info = static_cast<PaymentInfo*>(record);
  // The account goes through Clean with the running hash, which gathers the total for the trailer;
  // a detail record that skipped this would leave the trailer's hash wrong.
  const std::string payeeAccount = Clean(info->payeeAccount, 0, 6, &gFamily.hash);
  Clean(info->toFrom, 20, 2);
  Clean(info->description, 12, 2);
  Clean(info->payeeReference, 12, 2);
  Clean(info->ourName, 20, 2);
  Clean(info->ourRef, 12, 2);
  Emit(context, Format("2,%s,50,%1.0f,%s,%s,%s,,,%s,,%s,\r\n", payeeAccount.c_str(), info->amount * 100.0,
                       Text(info->toFrom).c_str(), Text(info->description).c_str(),
                       Text(info->payeeReference).c_str(), Text(info->ourName).c_str(), Text(info->ourRef).c_str()));
  ++gFamily.count;
  // Added up in whole cents in an integer, so that rounding errors of the double amounts do not
  // pile up over a long file.
  gFamily.cents += Cents(info->amount);
  return 0;
}

std::int32_t FamilyRecord3(PaymentFileContext* context, void*) {
  // %011.0f pads a short total with zeros but does not cut a long one; the next call brings it to
  // 11 digits. Nine payments to branch 1234, account 0056789 add up to 111060511101, of which
  // 11060511101 is written.
  std::string hash = Format("%011.0f", gFamily.hash);
  NormaliseBankAccountNumber(hash, 11, 4);
  Emit(context, Format("3,%lld,%d,%s\r\n", static_cast<long long>(gFamily.cents), gFamily.count, hash.c_str()));
  return 0;
}

// The fields the two fixed-width formats share: both accounts as 18 digits, the payee's
// name, the description, the payee reference and our name upper-cased and padded.
void CleanFixedWidth(PaymentInfo* info, std::string& payeeAccount, std::string& ourAccount) {
  payeeAccount = Clean(info->payeeAccount, 0, 8);
  ourAccount = Clean(info->ourAccount, 0, 8);
  Clean(info->toFrom, 20, 3);
  Clean(info->description, 12, 3);
  Clean(info->payeeReference, 12, 3);
  Clean(info->ourName, 20, 3);
}

std::int32_t WestPacReset(PaymentFileContext*, void*) {
  gWestPac = RunningTotals();
  // Numbering starts at 1, so the first line begins D000001.
  gWestPac.sequence = 1;
  return 0;
}

std::int32_t WestPacLine(PaymentFileContext* context, void* record) {
  PaymentInfo* info = static_cast<PaymentInfo*>(record);
  std::string payeeAccount, ourAccount;
  CleanFixedWidth(info, payeeAccount, ourAccount);
  // The columns add up to 180 characters before the line break. The empty string printed with %42s
  // supplies the closing blanks.
  Emit(context, Format("D%06d%s50DC%015.0f%s%s%s            %s%s%42s\r\n", gWestPac.sequence, payeeAccount.c_str(),
                       info->amount * 100.0, Text(info->toFrom).c_str(), Text(info->description).c_str(),
                       Text(info->payeeReference).c_str(), ourAccount.c_str(), Text(info->ourName).c_str(), ""));
  ++gWestPac.sequence;
  return 0;
}

// Clears the TSB totals, so it has to precede the D records that add to them and the S record that
// prints them.
std::int32_t TSBRecordA(PaymentFileContext* context, void* record) {
  gTSB = RunningTotals();
  const std::string ourAccount = Clean(static_cast<PaymentHeaderInfo*>(record)->ourAccount, 0, 8);
  const DayMonthYear date = SplitDate(context->date);
  const int yy = date.year % 100;
  // The %3d column is the sum of the date's parts: 5 March 2024 gives 24 + 5 + 3 = 32, written
  // with a leading blank after 0503240000. It is 142 at most, so it keeps to its three places. The
  // record is 160 characters long, as are D and S.
  Emit(context, Format("A0%02d%02d%02d0000%3d%s0000%123s\r\n", date.day, date.month, yy, yy + date.day + date.month,
                       ourAccount.c_str(), ""));
  return 0;
}

std::int32_t TSBRecordD(PaymentFileContext* context, void* record) {
  PaymentInfo* info = static_cast<PaymentInfo*>(record);
  std::string payeeAccount, ourAccount;
  CleanFixedWidth(info, payeeAccount, ourAccount);
  // The shared cleaning leaves our reference alone, since WestPac does not print it; here it needs
  // its 12 padded places.
  Clean(info->ourRef, 12, 3);
  const DayMonthYear paid = SplitDate(info->transDate);
  // The date is the payment's own, as day, month and four-digit year, whereas the A record has the
  // context's date with a two-digit year.
  Emit(context, Format("D0%s000000%11.0f    153960    %s%s%s%s%s0%sN%02d%02d%04d     \r\n", payeeAccount.c_str(),
                       info->amount * 100.0, Text(info->toFrom).c_str(), Text(info->description).c_str(),
                       Text(info->payeeReference).c_str(), Text(info->ourRef).c_str(), Text(info->ourName).c_str(),
                       ourAccount.c_str(), paid.day, paid.month, paid.year));
  ++gTSB.count;
  gTSB.cents += Cents(info->amount);
  // Adds the 14th character of the 18-digit account as a number, which relies on its being a
  // digit. The size test keeps a shorter account from being read past its end.
  if (payeeAccount.size() > 13) gTSB.digitSum += payeeAccount[13] - '0';
  return 0;
}

std::int32_t TSBRecordS(PaymentFileContext* context, void*) {
  // Three payments of 10.00 whose digits sum to 12 give S, 0003, 00000003000 and 0012, then 140
  // blanks.
  Emit(context, Format("S%04d%011lld%04d%140s\r\n", gTSB.count, static_cast<long long>(gTSB.cents), gTSB.digitSum, ""));
  return 0;
}

struct NamedStep {
  std::string_view name;
  PaymentStep step;
};

}  // namespace

// Names match exactly, including case. The small lambdas capture nothing, so they convert to plain
// step pointers; that is how each bank gives Named its own file name. Kiwibank has only an open
// step of its own here.
PaymentStep NZBankFileStep(std::string_view name) {
  static const NamedStep kSteps[] = {
      {"asb_open", &ASBOpen},
      {"asb_line", &ASBLine},
      {"national_open", [](PaymentFileContext* c, void*) { return Named(c, "NBFILE.TXT"); }},
      {"national_line", &NationalLine},
      {"anz_open", [](PaymentFileContext* c, void*) { return Named(c, "ANZFILE.TXT"); }},
      {"anz_header", &ANZHeader},
      {"bnz_open", [](PaymentFileContext* c, void*) { return Named(c, "BNZFILE.AFI"); }},
      {"bnz_header", &BNZHeader},
      {"kiwibank_open", [](PaymentFileContext* c, void*) { return Named(c, "PAYMENTS.KBB"); }},
      {"family_record2", &FamilyRecord2},
      {"family_record3", &FamilyRecord3},
      {"westpac_open", [](PaymentFileContext* c, void*) { return Named(c, "WESTPAC.TXT"); }},
      {"westpac_reset", &WestPacReset},
      {"westpac_line", &WestPacLine},
      {"tsb_open", [](PaymentFileContext* c, void*) { return Named(c, "TSBFILE.TXT"); }},
      {"tsb_record_a", &TSBRecordA},
      {"tsb_record_d", &TSBRecordD},
      {"tsb_record_s", &TSBRecordS},
  };
  for (const NamedStep& named : kSteps)
    if (named.name == name) return named.step;
  return nullptr;
}
