// The hand-over of a statement transaction that a reader has built: its statement lines,
// one per detail line (split index 0, 1, ...), or for a transaction that a rule gave to a
// name or an invoice one line holding the payment record of the invoices it pays; and the
// recognition of transactions the books already hold (statement_repeats.h) on first lines.
#include <algorithm>

#include "accounting/detail_lines.h"
#include "foundation/pstring.h"
#include "import/ofx_statement.h"
#include "import/qif_statement.h"
#include "import/statement_invoice_matcher.h"

CQIFLine CImportQIF::NewLine(std::size_t k) const {
  CQIFLine line;
  line.type = mTrans.type;
  line.splitIndex = std::int16_t(k);
  line.amount = mTrans.type == "CP" ? -mTrans.gross : mTrans.gross;
  line.description = CutUTF8(mTrans.description, kStatementTextBytes);
  line.toFrom = mTrans.toFrom;
  line.reference = mTrans.reference;
  line.date = mTrans.date;
  line.error = mTrans.error;
  if (k < mTrans.details.size()) {
    std::string account = mTrans.details[k].account;
    if (!account.empty() && account.back() == '-') account.pop_back();
    line.account = CutUTF8(account, kStatementAccountBytes);
    line.lineAmount = mTrans.details[k].gross;
  }
  return line;
}

void CImportQIF::PlaceLine(CQIFLine line) {
  if (line.IsFirst()) {
    mTarget.push_back(std::move(line));
    mLastLine = mTarget.size() - 1;
  } else {
    mLastLine += 1;
    mTarget.insert(mTarget.begin() + std::ptrdiff_t(mLastLine), std::move(line));
  }
}

void CImportQIF::ImportRecord() {
  const std::size_t count = std::max<std::size_t>(1, mTrans.details.size());
  for (std::size_t k = 0; k < count; ++k) {
    CQIFLine line = NewLine(k);
    if (k >= mTrans.details.size()) {
      // A rule gave the money to a name or one invoice: the invoices it pays.
      line.lineAmount = mTrans.gross;
      line.nameCode = mTrans.invoice != 0 ? InvoiceNameCode(mTrans.invoice) : mTrans.nameCode;
      line.payment = AllocateAmountToInvoices(line.nameCode, line.lineAmount, line.date, line.type, mTrans.invoice,
                                              mTarget);
      if (!line.payment) {
        line.nameCode.clear();
        line.account = CutUTF8(mOptions.defaults.DefaultAccount(line.type), kStatementAccountBytes);
      }
    }
    mTrans.invoice = 0;
    line.coded = mTrans.flag.empty() || mTrans.flag[0] != '?';
    line.skip = SameCaseless(mTrans.flag, "?skip");
    if (k == 0) CheckRepeat(line, true);
    const bool repeat = line.repeat;
    PlaceLine(std::move(line));
    if (repeat) break;  // a repeat keeps no split lines
  }
}

void CImportQBO::ImportRecord() {
  for (std::size_t k = 0; k < mTrans.details.size(); ++k) {
    CQIFLine line = NewLine(k);
    line.coded = mTrans.flag != "?";
    if (k == 0) CheckRepeat(line, false);
    const bool repeat = line.repeat;
    PlaceLine(std::move(line));
    if (repeat) break;
  }
}

void CImportQIF::CheckRepeat(CQIFLine& line, bool byBankLine) {
  if (!mOptions.findRepeats) {
    // The QIF reader flags a line it did not skip; the OFX reader every line.
    line.reconcile = mOptions.autoReconcile && (!byBankLine || !line.skip);
    return;
  }
  mRepeats.Check(line, byBankLine);
}
