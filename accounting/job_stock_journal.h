// The stock requisition of a job: a stocked item drawn from stock for a job sheet entry
// leaves the stock account at its unit cost and lands on the item's cost-of-goods account
// (with the entry's cost centre when the item appends departments), in a posted "JNS"
// journal. The job sheet item window, the timesheet and the job sheet import make them.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"

class CRecord;

struct JobRequisition {
  double quantity = 0;
  std::string job, costCentre, serial, location;
  Date1904 date = 0;
};

// Writes and posts the requisition of the item (a loaded Product record); the journal's
// SequenceNumber, 0 when it could not be posted (nothing is left behind then). The caller
// holds the database transaction.
std::int32_t CreateJobStockJournal(CRecord& product, const JobRequisition& requisition);
