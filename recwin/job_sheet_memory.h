// What the last job sheet entry held, for the fields the document remembers (Remember
// Value): the job sheet item window and the timesheet start their new entries from it and
// keep it up to date, so that either window goes on where the other left off. Main thread.
#pragma once

#include <string>

#include "foundation/dates.h"

struct LastJobSheetValues {
  std::string job, resource, costCentre, analysis, activity;
  Date1904 date = 0;
};
extern LastJobSheetValues gLastJobSheetValues;
