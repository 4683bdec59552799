/*
 * Reads a QIF statement line by line and turns its records into statement transactions. OpenSource
 * keeps the text and looks for a type line; Run gathers the fields of a record in mTrans and
 * finishes it at "^" with the date check, the allocation rule, a default line where needed and
 * ImportRecord. The helper methods share mTrans, so a record must begin with StartTransaction and
 * have its date and amount before the rule is applied. A bad date or amount is reported and marks
 * the transaction, and reading goes on.
 */
#include "import/qif_statement.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "accounting/currency.h"
#include "accounting/order_transactions.h"
#include "foundation/encodings.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "import/auto_allocation_rules.h"
#include "import/importer.h"
#include "platform/progress.h"
#include "records/account.h"

namespace {

// A line of this many bytes or more ends the reading; records completed before it have already
// been imported.
constexpr std::size_t kLongestLine = 60000;
constexpr std::int16_t kMsgBadFieldType = 16;
constexpr std::int16_t kMsgInvalidDate = 45;
constexpr std::int16_t kProgressReadingStatement = 9;
constexpr std::size_t kTaxCodeBytes = 5;
// Larger amounts do not fit a money field.
constexpr double kLargestAmount = 1e11;

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The last bytes of text, at most count, starting on a character boundary.
std::string LastBytes(const std::string& text, std::size_t count) {
  // Moving past continuation bytes can give fewer than count bytes: with a two-byte character, ten
  // ASCII letters and a count of 11, from goes from 1 to 2 and ten bytes remain.
  std::size_t from = text.size() > count ? text.size() - count : 0;
  while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
  return text.substr(from);
}

// A field's text as UTF-8, cut to 255 bytes.
std::string FieldText(const std::string& value) {
  if (!IsValidUTF8(value.data(), value.size())) {
    LogMessage("[ERROR] text not utf8: %s", CutUTF8(EnsureUTF8String(value.data(), value.size()), 255).c_str());
  }
  return CutUTF8(EnsureUTF8String(value.data(), value.size()), kStatementTextBytes);
}

// A field's text quoted in a message: UTF-8, at most 40 bytes.
std::string Quoted(const std::string& value) {
  return " \"" + CutUTF8(EnsureUTF8String(value.data(), value.size()), 40) + "\"";
}

// Without thisCentury, one or two digits below 50 mean 2000 to 2049 and the rest 1950 to 1999:
// "24" is 2024 and "85" is 1985. With it, "85" is 2085, which ReadQIFDate refuses.
int YearOf(const std::string& digits, bool thisCentury) {
  const int value = std::atoi(digits.c_str());
  if (digits.size() > 2) return value;
  if (thisCentury) return 2000 + value;
  return value < 50 ? 2000 + value : 1900 + value;
}

}  // namespace

Date1904 ReadQIFDate(std::string_view text, bool dayFirst) {
  // Blanks stand for leading zeros (" 1/ 5'24"); they carry nothing.
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t') s += c;
  if (s.empty()) return 0;
  std::vector<std::string> fields(1);
  bool apostrophe = false;  // "'" before the last field: a year of this century
  for (char c : s) {
    if (IsDigit(c)) {
      fields.back() += c;
    } else if (c == '/' || c == '-' || c == '.' || c == '\'') {
      if (fields.size() == 3) return 0;
      // Overwritten at each separator, so it ends up describing the last one.
      apostrophe = c == '\'';
      fields.emplace_back();
    } else {
      return 0;
    }
  }
  int day = 0, month = 0, year = 0;
  // Digits without a separator must be YYYYMMDD, whatever the date order.
  if (fields.size() == 1 && fields[0].size() == 8) {
    year = std::atoi(fields[0].substr(0, 4).c_str());
    month = std::atoi(fields[0].substr(4, 2).c_str());
    day = std::atoi(fields[0].substr(6, 2).c_str());
  } else if (fields.size() == 2 || fields.size() == 3) {
    for (const std::string& field : fields)
      if (field.empty() || field.size() > 4) return 0;
    // Day and month alone: this year.
    if (fields.size() == 2) {
      if (fields[0].size() > 2) return 0;
      fields.push_back(std::to_string(DateYear(DateToday())));
    }
    const char order = StartNumFormatter().mDateOrder;
    // A first field of three or four digits is taken as the year: "2024-02-05" is 5 February in
    // every order. Otherwise dayFirst overrides the formatter's order: "1/5'24" is 1 May with it,
    // but 5 January without it when the order is neither '1' nor '2'.
    if (fields[0].size() > 2 || (order == '2' && !dayFirst)) {
      year = YearOf(fields[0], false);
      month = std::atoi(fields[1].c_str());
      day = std::atoi(fields[2].c_str());
    } else {
      const bool dayLeads = dayFirst || order == '1';
      day = std::atoi(fields[dayLeads ? 0 : 1].c_str());
      month = std::atoi(fields[dayLeads ? 1 : 0].c_str());
      year = YearOf(fields[2], apostrophe);
    }
  } else {
    return 0;
  }
  if (year < 1904 || year > 2039 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year)) return 0;
  return MakeDate(day, month, year);
}

// Reads both "1,234.50" and "1.234,50" as 1234.5: it first settles where the decimal separator is,
// then checks the remaining characters one by one. amount is written only on success.
bool CImportQIF::ReadStatementAmount(const std::string& text, double& amount) {
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t') s += c;
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.erase(0, 1);
  }
  if (s.empty() || !IsDigit(s[0])) return false;
  // The decimal separator: the last "." or "," when one or two digits follow it, or when
  // three or more follow a single "." (a fraction of a cent); otherwise the separators
  // group the digits by three.
  const std::size_t last = s.find_last_of(".,");
  std::size_t decimalAt = std::string::npos;
  if (last != std::string::npos) {
    const std::size_t after = s.size() - last - 1;
    const bool single = s.find_first_of(".,") == last;
    if (after <= 2 && (after > 0 || single)) decimalAt = last;
    if (after > 3 && s[last] == '.' && single) decimalAt = last;
    // Three digits after a single "." can be read both ways, so the program's own separator
    // decides: "1.234" is 1.234 where DecimalSeparator is '.', and 1234 elsewhere. After a single
    // "," they are a group: "1,234" is 1234.
    if (after == 3 && s[last] == '.' && single && DecimalSeparator == '.') decimalAt = last;
  }
  std::string digits;
  char grouping = 0;
  std::size_t groupDigits = 0;
  bool grouped = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i == decimalAt) {
      if (grouped && groupDigits != 3) return false;
      digits += '.';
      for (++i; i < s.size(); ++i) {
        if (!IsDigit(s[i])) return false;
        digits += s[i];
      }
      break;
    }
    if (IsDigit(c)) {
      digits += c;
      ++groupDigits;
      continue;
    }
    if (c != '.' && c != ',') return false;
    if (decimalAt != std::string::npos && c == s[decimalAt]) return false;  // "1.234.56"
    // A group separator: the same character throughout, after one to three digits first
    // and exactly three between separators.
    if ((grouping != 0 && c != grouping) || groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3))
      return false;
    grouping = c;
    grouped = true;
    groupDigits = 0;
  }
  // The last group is checked here, as no separator follows it: "1,2345" ends with four digits and
  // is refused.
  if (grouped && decimalAt == std::string::npos && groupDigits != 3) return false;
  const double value = std::strtod(digits.c_str(), nullptr);
  if (!std::isfinite(value) || value >= kLargestAmount) return false;
  amount = negative ? -value : value;
  return true;
}

CImportQIF::CImportQIF(const StatementReadOptions& options, StatementLines& target)
    : mOptions(options), mTarget(target), mRepeats(options.bankAccount, options.autoReconcile) {}

// Accepts a type line of whatever kind; Run decides which kinds it reads.
bool CImportQIF::OpenSource(std::string text) {
  mText = std::move(text);
  std::size_t at = 0;
  while (at < mText.size()) {
    std::size_t end = mText.find_first_of("\r\n", at);
    if (end == std::string::npos) end = mText.size();
    const std::string_view line(mText.data() + at, end - at);
    if (line.size() >= 6 && SameLetters(line.substr(0, 6), "!Type:")) return true;
    at = end + 1;
  }
  ReportLineError(0, kMsgInvalidRecordFormat, " The file is not a QIF statement: it has no \"!Type:\" line.");
  return false;
}

void CImportQIF::ReportLineError(std::uint32_t line, std::int16_t message, const std::string& extra) {
  const std::string text = ImportMessageText(line, message, extra);
  LogMessage("[ERROR] %s", text.c_str());
  mMessages.push_back(text);
}

Date1904 CImportQIF::ReadDate(const std::string& text) const { return ReadQIFDate(text, mOptions.dayFirst); }

// Clears the line number too, so callers set mTransLine after this call.
void CImportQIF::StartTransaction() {
  mTrans = SStatementTransaction();
  mTransLine = 0;
}

// The sign goes into type and the size into gross: "-42.10" gives CP and 42.1, and zero counts as
// CP. An unreadable amount sets type as well, with error and a gross of 0, so the record is not
// taken for one without an amount and dropped.
void CImportQIF::TakeAmount(const std::string& text, const char* field, std::uint32_t line) {
  double amount = 0;
  if (!ReadStatementAmount(text, amount)) {
    Str255 name;
    StringToPStr(field, name);
    const Str255 none = {0};
    ParamText(none, none, none, name);
    ReportLineError(line, kMsgBadFieldType, Quoted(text));
    mTrans.error = true;
    amount = 0;
  }
  mTrans.type = amount > 0 ? "CR" : "CP";
  mTrans.gross = std::fabs(amount);
}

// Returns true only for a discard rule; what that means is left to the caller. Other rules leave
// nameCode, invoice or details in mTrans, and the modes are tested in that order, so the first one
// set decides. The type, amount, contra and text fields must be filled in before the call.
bool CImportQIF::ApplyAllocationRule() {
  SRuleQuery query;
  query.type = mTrans.type;
  query.description = mTrans.description;
  query.toFrom = mTrans.toFrom;
  query.reference = mTrans.reference;
  query.contra = mTrans.contra;
  query.amount = mTrans.gross;
  std::optional<SAutoAllocationRule> rule = FindMatchingRule(query);
  if (!rule) return false;
  if (rule->mode & kSplitDiscard) return true;
  if (rule->mode & kSplitPayName) {
    mTrans.nameCode = CutUTF8(rule->matchName, kStatementNameBytes);
    return false;
  }
  if (rule->mode & kSplitAutoMatch) {
    mTrans.invoice = rule->matchedInvoice;
    return false;
  }
  for (const CSplitLine& split : BuildSplitLines(*rule, mTrans.gross)) {
    SStatementDetail detail;
    detail.account = split.account;
    detail.gross = split.amount;
    mTrans.details.push_back(detail);
  }
  StashSmart();
  return false;
}

void CImportQIF::MakeDefaultLine() {
  SStatementDetail detail;
  detail.account = mOptions.defaults.DefaultAccount(mTrans.type);
  detail.gross = mTrans.gross;
  mTrans.details.push_back(detail);
  StashSmart();
}

// Fills in tax and net of the details from the tax code of each account, taking gross as including
// tax. At a rate of 0.1, a gross of 110 gives 110 - 110 / 1.1 = 10 tax and 100 net. The rate is
// looked up for mTrans.date, so the date must be read first.
void CImportQIF::StashSmart() {
  for (SStatementDetail& detail : mTrans.details) {
    Str255 account, taxCode;
    StringToPStr(detail.account, account);
    DefaultTaxCodeForAccount(account, taxCode);
    detail.taxCode = CutUTF8(PStrToString(taxCode), kTaxCodeBytes);
    const double rate = detail.taxCode.empty() ? 0 : TaxCodeRate(detail.taxCode, mTrans.date);
    // An infinite rate means that the whole gross is tax. net is the remainder, so rounding the
    // tax does not upset the sum.
    detail.tax = std::isinf(rate) ? detail.gross : RoundMoneySigned(detail.gross - detail.gross / (1 + rate));
    detail.net = detail.gross - detail.tax;
  }
}

bool CImportQIF::Run() {
  mMessages.clear();
  mRepeats = CStatementRepeats(mOptions.bankAccount, mOptions.autoReconcile);
  const bool ownProgress = gProgress == nullptr;
  StartProgress(kProgressReadingStatement, std::int32_t(std::min<std::size_t>(mText.size(), 0x7FFFFFFF)), 0);
  if (ownProgress) gProgress->mStoppable = true;
  bool accepted = false;  // inside a section whose records are read
  bool anySection = false;
  bool inRecord = false;
  bool cancelled = false;
  std::uint32_t lineNumber = 0;
  std::size_t at = 0;
  while (at < mText.size()) {
    if (gProgress && gProgress->mStop) {
      cancelled = true;
      break;
    }
    ++lineNumber;
    std::size_t end = mText.find_first_of("\r\n", at);
    if (end == std::string::npos) end = mText.size();
    if (end - at >= kLongestLine) {
      ReportLineError(lineNumber, kMsgRecordTooLong);
      break;
    }
    // A value ends at the first tab; ASCII 29 stands for "/".
    std::string line = mText.substr(at, end - at);
    line = line.substr(0, line.find('\t'));
    for (char& c : line)
      if (c == 29) c = '/';
    at = end;
    // CR LF, a lone CR and a lone LF each end one line, which keeps lineNumber right for all
    // three.
    if (at < mText.size() && mText[at] == '\r') ++at;
    if (at < mText.size() && mText[at] == '\n') ++at;
    if (gProgress) gProgress->SetValue(std::int32_t(at));
    if (line.empty()) continue;
    if (line.size() >= 6 && SameLetters(std::string_view(line).substr(0, 6), "!Type:")) {
      // A type line of another kind turns reading off until an accepted one follows. A record
      // still open at a type line is dropped.
      accepted = false;
      for (const char* kind : {"!Type:Bank", "!Type:Ccard", "!Type:Cash", "!Type:Invst", "!Type:Oth"})
        if (SameLetters(line, kind)) accepted = true;
      anySection = anySection || accepted;
      inRecord = false;
      continue;
    }
    if (!accepted) continue;
    // The record starts at its first line, so a missing date is reported there.
    if (!inRecord) {
      StartTransaction();
      mTransLine = lineNumber;
      inRecord = true;
    }
    const std::string value = line.substr(1);
    switch (line[0]) {
      case 'D':
        mTrans.date = ReadDate(value);
        if (mTrans.date == 0) {
          ReportLineError(lineNumber, kMsgInvalidDate, Quoted(value));
          mTrans.error = true;
        }
        break;
      case 'T': TakeAmount(value, "T", lineNumber); break;
      // Converted first, because LastBytes finds character boundaries by UTF-8 continuation bytes.
      case 'N': mTrans.reference = LastBytes(FieldText(value), kStatementReferenceBytes); break;
      case 'P': (mOptions.swapPayeeAndMemo ? mTrans.description : mTrans.toFrom) = FieldText(value); break;
      case 'M': (mOptions.swapPayeeAndMemo ? mTrans.toFrom : mTrans.description) = FieldText(value); break;
      case '^':
        inRecord = false;
        if (mTrans.type == "DI") break;  // no amount: no line
        if (mTrans.date == 0 && !mTrans.error) {
          ReportLineError(mTransLine, kMsgInvalidDate, " (the record has no date)");
          mTrans.error = true;
        }
        mTrans.contra = CutUTF8(mOptions.bankAccount, 7);
        {
          const bool skip = ApplyAllocationRule();
          // A rule that set nameCode or invoice stands by itself and gets no default line. A
          // discard rule does not drop the record here: it gets the default line, flagged "?skip".
          if (mTrans.details.empty() && mTrans.nameCode.empty() && mTrans.invoice == 0) {
            MakeDefaultLine();
            mTrans.flag = skip ? "?skip" : "?";
          }
        }
        ImportRecord();
        break;
      default: break;
    }
  }
  EndProgress();
  // Given only when nothing else was reported, so it does not follow a message about a line that
  // ended the reading.
  if (!cancelled && !anySection && mMessages.empty()) {
    ReportLineError(0, kMsgInvalidRecordFormat,
                    " The QIF file holds no section of bank, card, cash, investment or other transactions.");
  }
  // Bad records do not make the result false; only a stop does.
  return !cancelled;
}
