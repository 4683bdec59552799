// CJob: the record object of table 15 Job. It adds the defaults of a new job, the life
// cycle of its status (quote QU, open OP, complete CO), the rule that keeps active jobs
// from being deleted, and typed access to its categories and comment.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"
#include "records/record.h"

// What jobs and job sheet entries ask of the document. Defaults: no job costing, deletion
// allowed, no work-in-progress account, markup 0, new jobs unflagged. The document layer
// installs its own at open. Main thread.
class MJobServices {
 public:
  virtual ~MJobServices() = default;
  virtual bool JobCostingInUse() { return false; }
  // Privilege 87 "Delete Jobs" (tested quietly) where privileges are in force.
  virtual bool MayDeleteJobs() { return true; }
  virtual std::string DefaultWIPAccount() { return {}; }
  virtual double DefaultMarkup() { return 0; }
  // New jobs start with bit 0 of Flags set.
  virtual bool NewJobsFlagged() { return false; }
};

MJobServices& JobServices();
void SetJobServices(MJobServices* services);  // null restores the defaults

// A record of Job; owns what CRecord owns.
class CJob : public CRecordOf<CJob> {
 public:
  std::uint16_t GetColour() override;
  // WIPAccount and Markup from the document, Status QU, StartDate today.
  void Clear() override;
  // Billed 0, Status QU.
  void PrepareDuplicate() override;
  // Status: QU, OP or CO; Colour: a colour label; others only in debug mode.
  bool AcceptsFieldText(std::int16_t field, ConstStr255Param text) override;
  // A quote always; with job costing an open job never and a completed job only without
  // pending job sheet entries.
  bool CanDelete() override;
  bool IsOpenInWindow() override;

  std::string GetComment();
  // Category1-4 by n; another n leaves out / the record unchanged. Texts cut to 15 bytes.
  void GetCategory(StringPtr out, std::int16_t n);
  void SetCategory(ConstStr255Param text, std::int16_t n);
};

// Sets the status of the one job of that code under its lock: a completed job is reopened
// only when keepCompleted is false; completing sets an empty EndDate to today. Nothing
// happens when not exactly one job has the code or it is locked elsewhere.
void SetJobStatus(ConstStr255Param code, const char status[3], bool keepCompleted);
// The price code of the job's client (A when it has none or the client is unknown).
char CurrentJobClientPriceCode(CJob& job);
