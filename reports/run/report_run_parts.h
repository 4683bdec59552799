// What the report runner's two files share: reports/run/report_run.cpp (the road from a
// command to a finished report) and reports/run/standard_report_run.cpp (the standard
// reports): a request's failure, a report's file name and output file, the standard run.
#pragma once

#include <cstdint>
#include <string>

#include "reports/run/report_run.h"

class CNameTable;

namespace report_run {

// The run-parameter bit of a standard report's run.
constexpr std::uint32_t kParamStandard = 0x8000;

// The last part of a path (after its last '/').
std::string FileNameOf(const std::string& path);
// The name without its last extension (a name that starts with its only '.' keeps it).
std::string WithoutExtension(const std::string& name);
// The request's failure: its result and message (nothing without a request).
void Fail(ReportRequest* request, std::int16_t result, const std::string& message);
// An interactive run's output file, asked for when the destination is a file and none is
// named yet; false when cancelled.
bool AskOutputFileFor(const std::string& title, std::int32_t destination, std::string& outputFile);

// A standard report (HREP): kind 2 prints the tax return of the current GST cycle (a
// request's destination and range, else the settings window's); kinds 3 and 5 need the
// account enquiry privilege; every other kind is not supported by this version.
void RunStandard(const std::string& path, ReportRequest* request, CNameTable* names, std::int16_t& from,
                 std::int16_t& to);

}  // namespace report_run
