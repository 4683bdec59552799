/*
 * Sends a report file to the server as one job, waits for it, fetches the output into a local file
 * and hands that file to the destination the caller chose. FinishCustomReportOutput joins the two
 * halves: RequestServerReport builds the request and leaves the fetched file's path in a string,
 * then DeliverServerReport moves, reads or shows that file. The second half may follow only a
 * kDelivered outcome, since the path is not meaningful otherwise. Both halves share the CReport
 * device, which supplies the page setup and output targets and receives the spool path.
 */
#include "reports/run/server_report.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "output/mail_sending.h"
#include "output/preview_shower.h"
#include "platform/ui_port.h"
#include "platform/window/clipboard.h"
#include "reports/report_device.h"
#include "reports/report_file.h"
#include "reports/report_preferences.h"
#include "script/builtins/alert_builtins.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "server/server_job.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "server/traffic_stats.h"
#include "storage/destination_file.h"
#include "storage/scratch_file.h"
#include "storage/x_data_file.h"

namespace {

constexpr std::uint16_t kReportRunOnServerFlag = 0x2000;
constexpr std::int16_t kServerWorkingMessage = 67;
constexpr std::int16_t kFetchingOutputMessage = 83;

// An unreadable file and an empty one both give an empty string, so a caller that must tell them
// apart has to check the path itself.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : std::string();
}

// The order is left, top, right, bottom: a rectangle 595 wide and 842 high at the origin becomes
// "0 0 595 842".
std::string RectText(const Rect& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

const char* TypeName(FourCharCode type) {
  if (type == kStandardReportType) return "HREP";
  if (type == kAnalysisType) return "ADF_";
  if (type == kReportChainType) return "RCHN";
  return "CREP";
}

// Drops the characters instead of escaping them: Sales "Q" it's becomes Sales Q its.
std::string WithoutQuotes(const std::string& text) {
  std::string cut;
  for (char c : text)
    if (c != '"' && c != '\'' && c != '`') cut += c;
  return cut;
}

// The caller's variables, each "#" + its name with the hexadecimal text of its value.
void AddCallerVariables(ServerOperation& request, CNameTable* names) {
  if (!names) return;
  // The name table counts from 1, so the loop includes Count() itself. Entries that are not
  // variables are passed over.
  for (std::int32_t i = 1; i <= names->Count(); ++i) {
    CIdentifier* identifier = names->IdentifierAt(i);
    CVariable* variable = identifier ? identifier->AsVariable() : nullptr;
    if (!variable) continue;
    std::string value;
    variable->GetStringValue(value);
    // mName is a length-prefixed string: byte 0 holds the length and the text starts at byte 1,
    // with no reliance on a terminating zero.
    const std::string name(reinterpret_cast<const char*>(identifier->mName + 1), identifier->mName[0]);
    request.AddParamHexText(("#" + name).c_str(), value);
  }
}

// The local file the output is fetched into: a new scratch file of the destination's kind
// (a caller's file is written from it whole); "" when none could be made.
std::string ResultFileFor(std::int32_t destination) {
  // The XML kind stands for the destinations without a case below, among them the printer, the
  // preview and the XML spool.
  FourCharCode type = MakeFourCharCode("XML ");
  const char* name = "fromserver";
  switch (destination) {
    case kReportHTMLFile:
    case kReportWordHTML:
    case kReportSpreadsheetHTML:
    case kReportPlainHTML:
      type = MakeFourCharCode("HTML");
      break;
    case kReportTextFile:
    case kReportTemporaryText:
    case kReportTextInMemory:
      type = MakeFourCharCode("TEXT");
      break;
    case kReportEmail:
    case kReportPDF:
    case kReportSystemPDF:
      type = MakeFourCharCode("PDF ");
      break;
    default:
      break;
  }
  Owned<CXDataFile> file(MakeTempDataFile(name, type));
  if (!file) return {};
  const std::string path = file->GetPath();
  // Only the path outlives this function, so the file is closed here and whoever receives the path
  // must move or remove the file.
  file->Close();
  return path;
}

// Moves the result onto target (an existing file there is replaced); false when it cannot.
// The fetched result becomes the caller's file by the rule of every file written at a
// user's path (storage/destination_file.h): a file there is replaced once the new one is
// whole, a link or device is refused and left as it is. The result goes either way.
bool MoveResult(const std::string& result, const std::string& target) {
  // The whole result is held in memory before anything is written. The scratch file is then
  // removed even after a failed write, so a caller must not use the result path again.
  const OSErr error = WriteWholeDestination(target, ReadWhole(result));
  std::remove(result.c_str());
  if (error == noErr) return true;
  LogMessage("[ERROR] could not deliver the server's report to %s", target.c_str());
  return false;
}

// The result into memory (the file goes).
void TakeIntoText(const std::string& result, std::string& text) {
  text = ReadWhole(result);
  std::remove(result.c_str());
}

std::string Extension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  // A dot counts only in the last path component: "/tmp/a.b/report" gives "", while
  // "/tmp/a.b/report.pdf" gives "pdf".
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot + 1);
}

}  // namespace

bool RunOnServer(std::uint16_t reportFlags) {
  bool run = (reportFlags & kReportRunOnServerFlag) && gSlowLink;
  // Shift works in both directions: it keeps a flagged report on a slow link here, and sends an
  // unflagged one to the server. The headless test comes before CurrentUIPort(), so a command-line
  // run never asks for the keyboard state.
  if (!(reportFlags & kReportNoShiftInversion) && !HeadlessFlag && CurrentUIPort().KeyIsDown(kKeyShift)) run = !run;
  return run;
}

std::string ServerReportFormat(std::int32_t destination, bool rawText) {
  switch (destination) {
    case kReportPrinter:
    case kReportPreview:
    case kReportXMLSpool:
      return "xml-noremote";
    case kReportTextInMemory:
      // Raw text makes a difference for this destination only; text files ask for "text" whatever
      // the device says.
      return rawText ? "text-bin" : "text";
    case kReportTextFile:
    case kReportTemporaryText:
      return "text";
    case kReportHTMLFile:
      return "html";
    case kReportEmail:
    case kReportSystemPDF:
    case kReportPDF:
    case 12:
      return "pdf";
    case kReportWordHTML:
    case kReportSpreadsheetHTML:
      return "html-nocss";
    default:
      return "";
  }
}

ServerReportOutcome RequestServerReport(const std::string& path, FourCharCode fileType, CReport& device,
                                        std::int16_t from, std::int16_t to, const std::string& reportName,
                                        CNameTable* names, std::int32_t destination, std::string& resultPath) {
  const std::string report = ReadWhole(path);
  if (report.empty()) {
    // The number logged is -43 when nothing exists at the path, and 0 when the file is there but
    // gave no bytes.
    LogMessage("[ERROR] could not read report for upload (%d)", std::filesystem::exists(path) ? 0 : -43);
    return ServerReportOutcome::kFailed;
  }
  const std::size_t slash = path.rfind('/');
  // The folder is cut off first because the "~" test below looks at the first character of the
  // file name, not of the path.
  const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  ServerOperation request(kServerOpStartJob);
  request.AddParamInt("suppressFormatting", !fileName.empty() && fileName[0] == '~' ? 1 : 0);
  request.AddParamHexText("reportfile", report);
  request.AddParamString("type", TypeName(fileType));
  request.AddParamHexText("default_font", gReportPreferences.fontName);
  request.AddParamInt("default_size", gReportPreferences.fontSize);
  request.AddParamInt("default_leading", gReportPreferences.leading);
  request.AddParamInt("from", from);
  request.AddParamInt("to", to);
  request.AddParamInt("forNavigator", device.fixedPage ? 1 : 0);
  AddServerDateParameters(request);
  request.AddParamString("#dpi", "96");
  Rect paper, page;
  device.GetPageRects(paper, page);
  request.AddParamHexText("paper", RectText(paper));
  request.AddParamHexText("page", RectText(page));
  AddServerFormattingParameters(request);
  const std::string format = ServerReportFormat(destination, device.rawText);
  if (!format.empty()) request.AddParamString("format", format);
  AddCallerVariables(request, names);
  request.AddParamHexText("title", WithoutQuotes(reportName));

  ServerJobOutput output;
  const ServerJobEnd end = AwaitServerJob(request, kServerWorkingMessage, !device.fixedPage, output);
  // Cancelling is kept apart from failure because FinishCustomReportOutput treats it as handled,
  // while a failure makes its caller run the report locally.
  if (end != ServerJobEnd::kDone)
    return end == ServerJobEnd::kCancelled ? ServerReportOutcome::kCancelled : ServerReportOutcome::kFailed;
  // The scratch file is made only once the job is done, so a cancelled or failed job leaves none
  // behind.
  resultPath = ResultFileFor(destination);
  if (resultPath.empty() || !FetchServerJobOutput(output, resultPath, kFetchingOutputMessage)) {
    // A failed fetch may have left part of the output, so the scratch file goes before the failure
    // is returned.
    if (!resultPath.empty()) std::remove(resultPath.c_str());
    return ServerReportOutcome::kFailed;
  }
  // A spool document for the caller's file is the device's own file from here on.
  if ((destination == kReportXMLSpool || destination == kReportPreview) && !device.outputFile.empty()) {
    // MoveResult has already removed the scratch file when it fails, so there is nothing left to
    // clean up here. On success resultPath must change to the new place, because the old path no
    // longer exists.
    if (!MoveResult(resultPath, device.outputFile)) return ServerReportOutcome::kFailed;
    resultPath = device.outputFile;
  }
  return ServerReportOutcome::kDelivered;
}

bool FinishCustomReportOutput(const std::string& path, FourCharCode fileType, CReport& device, std::int16_t from,
                              std::int16_t to, const std::string& reportName, CNameTable* names,
                              std::int32_t destination, bool forget) {
  std::string result;
  const ServerReportOutcome outcome =
      RequestServerReport(path, fileType, device, from, to, reportName, names, destination, result);
  // A cancelled run is handled: nothing is delivered and it is not run here instead.
  if (outcome != ServerReportOutcome::kDelivered) return outcome == ServerReportOutcome::kCancelled;
  // Delivery returns no status, so true below means that the server produced the output; a file
  // that could not be written is only logged.
  DeliverServerReport(result, path, device, reportName, destination, forget);
  return true;
}

void DeliverServerReport(const std::string& result, const std::string& path, CReport& device,
                         const std::string& reportName, std::int32_t destination, bool forget) {
  // PDF memory takes precedence over the text result when the device has both.
  std::string* memory = device.pdfData ? device.pdfData : device.textResult;
  if (HeadlessFlag) {
    // A command-line run: onto the output file, else into the caller's memory.
    if (!device.outputFile.empty() && result != device.outputFile) {
      // RequestServerReport may already have put a spool document at outputFile. The comparison
      // above keeps such a file from being moved onto itself, which would end with MoveResult
      // deleting it.
      MoveResult(result, device.outputFile);
    } else if (memory) {
      TakeIntoText(result, *memory);
    }
    // The preview's spool path follows the file: the output file if one was named, otherwise the
    // fetched result.
    if (destination == kReportPreview) device.spoolPath = device.outputFile.empty() ? result : device.outputFile;
    return;
  }
  switch (destination) {
    case kReportPrinter:
    case kReportPreview:
    case kReportXMLSpool:
      // The spool file is kept, since the device refers to it by path from now on. An XML spool
      // ends here, while printer and preview go on to the preview window. The print scale is a
      // percentage, converted to float before the division so that 85 gives 0.85 and not 0.
      device.spoolPath = result;
      if (destination != kReportXMLSpool &&
          !ShowSpoolPreview(result, device.title, float(device.printScale) / 100, forget ? "" : path))
        LogMessage("[INFO] the report's preview spool document is %s", result.c_str());
      break;
    case kReportTextInMemory:
      if (memory) {
        TakeIntoText(result, *memory);
      } else if (MClipboard* clipboard = ProgramClipboard()) {
        std::string text;
        TakeIntoText(result, text);
        // The text was read and the scratch file removed before this, so the clipboard gets the
        // contents and not a path.
        clipboard->SetText(text);
      }
      break;
    case kReportEmail: {
      std::string file = result;
      // The attachment is named after the report, with the scratch file's extension: report
      // "Sales" with a result ending in ".pdf" goes out as "Sales.pdf".
      SendFileByEmail(device.recipient, file, device.title, reportName + "." + Extension(result), device.mailBody, "");
      device.recipient = "null";
      break;
    }
    case kReportTextFile:
    case kReportHTMLFile:
    case kReportPDF:
      // Without a file of the caller's the output stays where it arrived.
      if (!device.outputFile.empty()) {
        MoveResult(result, device.outputFile);
      } else if (memory) {
        TakeIntoText(result, *memory);
      } else {
        LogMessage("[INFO] the report from the server is %s", result.c_str());
      }
      break;
    default:
      break;
  }
}
