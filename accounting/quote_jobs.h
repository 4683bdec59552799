// Accept Quotes as Jobs: each quote becomes a job, or part of one. The job is the existing
// job the user named for the whole run, else the quote's own number (with the document's
// order-number option), else the next job number; the job takes the quote's client,
// description, categories, order number and dates where it has none, adds the quote's net
// to its Quote amount and is billed by quote. The quote keeps the job code in its Analysis.
// Quotes on hold are left out and counted. One database transaction of kind 38 "Process
// Orders". Main thread, with the document open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSelection;

struct SQuoteJobsRun {
  std::int32_t accepted = 0;
  std::int32_t held = 0;          // quotes on hold, left out
  std::int32_t busy = 0;          // quotes or jobs another user holds: the run stopped there
  std::vector<std::string> jobs;  // the job codes, one per accepted quote
};

// Accepts the quotes of the selection (other transactions are skipped). existingJob: the
// code of the job every quote goes to (empty, or a code no job has: a job per quote).
SQuoteJobsRun AcceptQuotesAsJobs(CSelection& quotes, const std::string& existingJob, bool orderNumbers);

// The alert of a run that left quotes on hold out ("" when none): one quote given, "The order
// was on hold so it was not processed."; else "%d of the selected orders was/were on hold
// and was/were not processed.".
std::string HeldOrdersText(std::int32_t held, std::int32_t given);
