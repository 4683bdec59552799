// The printer chooser: which printer a print record names on this computer, what paper it
// prints on and how large its printable area is. The printers are the program's own PDF
// printer, always there, and the queues of the CUPS scheduler (cupsGetDests), one of them
// the default. Before output a record's stored queue is checked (PreparePrinter): a queue
// that has gone is replaced by the default (the CUPS default, else the PDF printer) and the
// user told so once a process; with no scheduler running a record naming a queue takes the
// PDF printer and the user is told plainly that only PDF output can be made. The page
// set-up window (previewwin/page_setup_window.h) lists these printers and their papers;
// every report, form and list print reads its page through GetPrintRecordPageRects.
//
// The paper chosen is kept in the record's settings bytes as the line "media=<name>" (a
// CUPS media name such as "iso_a4_210x297mm"); settings of any other form are kept as they
// are and mean the printer's default paper. Main thread.
#pragma once

#include <string>
#include <vector>

#include "foundation/rect.h"
#include "output/print_options.h"
#include "output/printers.h"

// What CUPS offers now.
struct PrinterList {
  bool scheduler = false;             // a CUPS scheduler answered
  std::vector<PrinterInfo> printers;  // the PDF printer first, then the queues by name
  std::string defaultPrinter;         // the CUPS default queue, else the PDF printer
};
PrinterList CurrentPrinters();

// One paper a printer takes: its CUPS media name, the name shown, and the sheet in points
// (paper relative to the printable corner, printable from 0, 0; as GetPrinterPageRects).
struct PrinterPaper {
  std::string media;
  std::string label;
  Rect paper;
  Rect printable;
};
// The papers of the printer, its default first; the PDF printer offers A4, A5, A3, US
// Letter and US Legal without margins. Empty when the queue cannot be reached.
std::vector<PrinterPaper> PrinterPapers(const std::string& printer);

// The paper the record asks for ("" for the printer's default) and setting it.
std::string PrintRecordPaper(const PrintRecord& record);
void SetPrintRecordPaper(PrintRecord& record, const std::string& media);

// The sheet of the record: its printer (empty: the default one), its paper when the printer
// takes it (else the printer's default), turned for landscape. False with the defaults of
// GetPrinterPageRects when the queue cannot be reached.
bool GetPrintRecordPageRects(const PrintRecord& record, Rect& paper, Rect& printable);

// What PreparePrinter did to a record.
enum class PrinterCheck {
  kKept,         // the record's printer is there (or the record names the default)
  kReplaced,     // its queue has gone: the default printer stands in
  kNoScheduler,  // it names a queue but no CUPS scheduler runs: the PDF printer stands in
};
struct PrinterCheckResult {
  PrinterCheck outcome = PrinterCheck::kKept;
  std::string gone;     // the printer that was named, when replaced
  std::string notice;   // what the user was told ("" when kept)
};
// Makes the record name a printer that exists now (see above). An empty name is the default
// printer and always kept. With notify, a replacement is told to the user by an alert once
// a process for each printer that went (and once for a missing scheduler); the log always
// has "[ERROR] <printer> could not be opened. Trying default printer".
PrinterCheckResult PreparePrinter(PrintRecord& record, bool notify = true);

// The sentence that says no CUPS scheduler runs and what can still be done.
extern const char kNoSchedulerNotice[];

// The program's page set-up window (the printer, its paper and the orientation), which the
// windowed program installs at start-up; okTitle names its default button. AskPageSetup
// answers true when the user accepted (the record then holds the choice) and false when
// cancelled or when no window can be shown (the record is left as it was).
using PageSetupAsker = bool (*)(PrintRecord& record, const std::string& okTitle);
void SetPageSetupAsker(PageSetupAsker asker);
bool AskPageSetup(PrintRecord& record, const std::string& okTitle = "OK");
