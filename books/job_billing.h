// Billing a job: its pending job sheet items made into an unposted sales invoice ("DII")
// for the job's client, then either completed (the billed items processed and linked to the
// invoice) or undone (the invoice and the carried-forward pair deleted again). The Bill Job
// window (trnentry/bill_job_window.h) is the controller over it; between MakeInvoice and Complete or
// Undo the invoice shows in the transaction window.
//
// How the lines are made (itemise choice):
//   simple             one line on the income account, its net the items' charges
//   date and resource  one line per item, its resource as the line's item
//   resource           one line per resource (letter case ignored)
//   account            one line per income account of the items
//   cost centre        one line per cost centre
// A difference between the amount billed and the items' total is spread over the lines
// (pro rata), put on a miscellaneous line, or carried forward as a pair of JOB_MISC items
// ("Carried forward" billed now, "Brought forward" left pending for the next bill).
// Main thread; the caller holds nothing locked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"

class CRecord;
class CSelection;
class CSubFile;
class CTransaction;

enum EJobItemise : std::int16_t {
  kItemiseSimple = 1, kItemiseDateAndResource, kItemiseResource, kItemiseAccount, kItemiseCostCentre
};
enum EJobBalance : std::int16_t { kBalanceProRata = 1, kBalanceMiscLine, kBalanceCarryForward };

// What the user chose for one invoice.
struct JobBillRequest {
  std::string job;
  std::vector<std::int32_t> items;  // slots of the job sheet items to bill
  double amount = 0;                // the invoice's amount before tax
  std::string incomeAccount;        // lines without an item account, and the miscellaneous line
  std::string costCentreAccount;    // the base income account of cost-centre lines
  bool specialIncome = false;       // cost-centre lines go to costCentreAccount-<cost centre>
  bool itemiseMemos = false;        // the items' memos go into the line descriptions
  EJobItemise itemise = kItemiseSimple;
  EJobBalance balance = kBalanceProRata;
};

// One job sheet item as billing reads it.
struct JobBillItem {
  std::int32_t slot = 0;
  std::uint32_t sequence = 0;
  Date1904 date = 0;
  std::string resource, costCentre, account, units, memo;
  double qty = 0, cost = 0, sell = 0;
};

// What the window shows of a job.
struct JobBillFacts {
  bool found = false;
  std::string description;
  std::string client;  // the client's code, ": " and name
  double quote = 0, billed = 0;
  bool outstanding = false;  // unposted purchase orders or invoices name the job
};

// The job's facts (found false for an unknown code).
JobBillFacts ReadJobBillFacts(const std::string& job);
// Fills selection (of JobSheet) with the pending items of the job and of the jobs whose
// Project is the job.
void SelectPendingJobItems(CSelection& selection, const std::string& job);
// The items of those slots as billing reads them, in the order given.
std::vector<JobBillItem> ReadJobBillItems(const std::vector<std::int32_t>& slots);
// Their charges added up.
double TotalCharge(const std::vector<JobBillItem>& items);

// The description and the memo joined by "; " when both fit in 1020 bytes; with skipRepeat a memo the description
// already is or ends with (after ";" or "; ") is not added again. An empty memo adds nothing.
std::string AppendItemMemo(const std::string& description, const std::string& memo, bool skipRepeat);

// Spreads or books the difference between amount and selected over the lines (net for a
// sales invoice). See the header comment.
void BalanceInvoiceLines(CSubFile& lines, CTransaction& invoice, double amount, double selected, EJobBalance balance,
                         EJobItemise itemise, const std::string& incomeAccount);

// One billing of a job: the invoice made, then completed or undone.
class CJobBilling {
 public:
  // Makes the unposted sales invoice of the request (one database transaction); its
  // sequence number, or 0 when refused: an unknown job, nothing to bill (no item and no
  // amount), a client that no longer
  // exists (message 183) or is no longer a debtor (message 184). Nothing is written then.
  std::int32_t MakeInvoice(const JobBillRequest& request);
  // The invoice was accepted: every billed item is processed and linked to it, the
  // carried-forward pair dated as the invoice; a final invoice completes the job.
  void Complete(bool finalInvoice);
  // The invoice was cancelled: its number handed back, the invoice and the carried-forward
  // pair deleted.
  void Undo();

  std::int32_t Invoice() const { return mInvoice; }
  // The sequence numbers of the items the invoice bills (a "Carried forward" item included).
  const std::vector<std::uint32_t>& BilledItems() const { return mBilled; }
  std::uint32_t carriedFirstSeq = 0, carriedLastSeq = 0;

 private:
  // Writes the carried-forward pair; the "Carried forward" item, billed now.
  JobBillItem CarryForward(const JobBillRequest& request, CTransaction& invoice, double difference);
  void BuildInvoiceLines(const JobBillRequest& request, std::vector<JobBillItem>& items, CSubFile& lines,
                         CTransaction& invoice);

  std::int32_t WriteInvoice(const JobBillRequest& request, CRecord& job, CRecord& client,
                            std::vector<JobBillItem>& items);
  // Deletes the carried-forward pair while both are still pending items of the job.
  void DeleteCarriedItems();

  std::string mJob;
  std::int32_t mInvoice = 0;
  std::string mReference;  // the DI number taken, handed back by Undo
  std::vector<std::uint32_t> mBilled;
};
