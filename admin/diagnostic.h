// CDiagnostic: the operations the Diagnostics window runs on the open document beyond its
// checks - the UTF-8 conversion, the repost and the repairs of its repair menu. Each
// reports through the diagnostic feedback (or an alert where the window shows one), locks
// every record it changes one at a time and leaves the document consistent when it
// refuses. Main thread; a document must be open.
#pragma once

#include <cstdint>

class MDiagnosticFeedback;

class CDiagnostic {
 public:
  // ---- utf8_conversion.cpp ----
  // Re-encodes every text of the open document to UTF-8: the globals, every text field of
  // every record of the converted tables (long texts whole) and every text of the detail
  // lines of transactions, inside one database transaction of kind 46. False, with
  // nothing changed, when a checked key value or a tax code would outgrow its field (each
  // reported through feedback) or no document is open from disk; true when it ran.
  // Every record to change is locked and released once before anything is written: a
  // refused lock raises DieException "ReadWithLock failed to get write lock" with the
  // document as it was and the database transaction ended. Texts cut to fit their field
  // are logged ("[ERROR] truncated: ").
  static bool ConvertToUTF8(MDiagnosticFeedback& feedback);

  // ---- ledger_repost.cpp ----
  // Gives every detail line its transaction's period ("fixed period for detail: trans seq
  // = N"), then rebuilds every ledger balance of the kept periods and re-posts the posted
  // transactions of those periods, in one database transaction of kind 46, and adds the
  // repair log record "Repost". False, with the ledgers untouched, when the document has no
  // profit and loss ledger ("P&L account missing") or the books cannot be rebuilt (their
  // balances do not add up at the start of the kept periods, or a posted line has no
  // ledger).
  static bool RepostAll(MDiagnosticFeedback& feedback);
  // Points profit and loss accounts whose PandL names no account at the first profit and
  // loss account, then moves whatever the current year's first period of their ledgers
  // holds beyond that period's posted lines (last year's result left behind) into the
  // profit and loss account. One database transaction of kind 46; repair log "FixPL".
  static void CheckYearEndRollover(MDiagnosticFeedback& feedback);
  // Blanks the System of every currency delta ledger (Department "~~DEL"); the number
  // changed.
  static std::int32_t ClearDeltaSystemTypes();

  // ---- document_repairs.cpp ----
  // Stocked products whose quantity on hand is within 1e-7 of zero get quantity and value
  // 0; a zero quantity with a value left gets value 0.
  static void FixZeroStock(MDiagnosticFeedback& feedback);
  // Posted sales (DII) and purchase (CII) invoices paid in full become complete (DIC,
  // CIC); invoices locked by others are skipped. Alerts and returns the number marked.
  static std::int32_t MarkPaidInvoicesComplete();
  // Serial or batch inventory records of products that are not serial-tracked are merged
  // into the plain record of their location, or lose their identifier; records left
  // without a product are deleted. False, with nothing changed, when a product has more
  // than one plain record at one location ("unexpected inventory condition").
  static bool FixSerialQuantities(MDiagnosticFeedback& feedback);
  // Products of Type "P" take the code held in Custom4 (jobs: the code held in OrderNum),
  // keeping the old code there, and every detail line, job sheet item and build record
  // (jobs: detail lines) follows. A code already taken is refused with a program-log line;
  // an empty one becomes the first free number from 1000000.
  static void RecodeProducts();
  static void RecodeJobs();

  // ---- qst_repair.cpp ----
  // Turns tax code "Q" from a sales-tax type into a G.S.T. type and posts, per kept period,
  // a correcting payment of the tax that purchase lines expensed. Refused (an alert,
  // nothing changed, false) while unposted purchase invoices or payments exist.
  static bool FixQSTCode(MDiagnosticFeedback& feedback);
  // Whether tax code "Q" exists as a Sales Tax type code: what the repair mends.
  static bool QSTRepairApplies();
};
