// Running a report on the server: on a server document a report whose flags ask for it is
// sent whole to the server (request 83), which runs it next to the data; the client waits
// for the job (request 97, server/server_job.h), fetches the finished output (request 84)
// and delivers it as if it had made it. When the server cannot, the caller runs the report
// itself.
//
// Request 83, in this order (hex: lower-case hexadecimal of the bytes; numbers decimal):
//   "suppressFormatting" 1 for a file name beginning "~"; "reportfile" the file (hex);
//   "type" HREP, ADF_, RCHN or CREP; "default_font" (hex), "default_size",
//   "default_leading"; "from", "to"; "forNavigator" 1 for a fixed page; "#dateorder",
//   "#datesep"; "#dpi" 96; "paper", "page" "%d %d %d %d" (hex); "#date_order", "#cur_sym",
//   "#cur_end"; "format" by destination; "#" + each caller variable (hex of its text);
//   "title" the report name without '"', ''' and '`' (hex).
// Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"

class CNameTable;
class CReport;

// ReportFlags asking for a server run and the one that keeps Shift out of it.
constexpr std::uint16_t kReportNoShiftInversion = 0x1000;

// The report goes to the server: its flags hold "Run on server if possible" (0x2000) and
// the link is slow. Outside command-line runs, and without 0x1000, holding Shift turns the
// answer round.
bool RunOnServer(std::uint16_t reportFlags);

// The "format" a destination asks the server for; "" for none.
std::string ServerReportFormat(std::int32_t destination, bool rawText);

enum class ServerReportOutcome { kDelivered, kCancelled, kFailed };

// Sends the report at path (of fileType) and waits for its output, fetched into resultPath (a file of
// the device's, or a new temporary file by destination). kFailed (logged) when the file
// cannot be read or the server did not run it.
ServerReportOutcome RequestServerReport(const std::string& path, FourCharCode fileType, CReport& device, std::int16_t from, std::int16_t to,
                                        const std::string& reportName, CNameTable* names, std::int32_t destination,
                                        std::string& resultPath);

// Delivers the output the server made (result, fetched by RequestServerReport from the
// report at path) by destination, as FinishCustomReportOutput does.
void DeliverServerReport(const std::string& result, const std::string& path, CReport& device,
                         const std::string& reportName, std::int32_t destination, bool forget);

// Runs the report on the server and delivers its output by destination as the device
// would: in command-line runs onto the device's output file, else into its text or PDF
// result; a preview (1) or the printer (0) through the preview window, which remembers
// the report file unless forget; text, HTML and PDF files to the device's output file,
// text in memory (4) to its text result or the clipboard, e-mail (6) to its recipient.
// True when it was handled (delivered, or cancelled by the user), false when the caller
// must run it.
bool FinishCustomReportOutput(const std::string& path, FourCharCode fileType, CReport& device, std::int16_t from,
                              std::int16_t to, const std::string& reportName, CNameTable* names,
                              std::int32_t destination, bool forget);
