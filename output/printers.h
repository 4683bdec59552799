// The printers output can go to: the program's own PDF printer, always there, and the
// queues of a CUPS server where one runs. Lists them, gives a printer's sheet geometry
// and submits a finished PDF to a queue. Without a CUPS server the list is empty (not an
// error) and a print job is refused with a message that says so.
#pragma once

#include <string>
#include <vector>

#include "foundation/rect.h"

// The name of the program's own PDF printer.
extern const char kPDFPrinterName[];

struct PrinterInfo {
  std::string name;
  std::string description;
  bool isDefault = false;
};

// The CUPS queues (the default one marked); empty without a CUPS server or printers.
std::vector<PrinterInfo> ListPrinters();
// The default CUPS queue, else the PDF printer.
std::string DefaultPrinterName();

// The sheet of the printer's default medium in points: printable = (0, 0, printable
// width, printable height); paper = the whole sheet relative to the printable corner
// (left and top are minus the hardware margins). The PDF printer and a queue that gives
// no medium use A4 without margins. False (and the default rectangles (0, 0, 700, 1000)
// and (-30, -30, 730, 1030)) when a named queue cannot be reached.
bool GetPrinterPageRects(const std::string& printer, Rect& paper, Rect& printable);

// Sends the PDF at path to the queue as one job. The job id, or 0 with message set
// ("No print server (CUPS) is running ...", or the server's own error text); *noServer
// (when given) says whether the job failed for want of a running CUPS server.
int SubmitPrintJob(const std::string& printer, const std::string& path, const std::string& title, int copies,
                   bool landscape, std::string& message, bool* noServer = nullptr);

// A job that found no print server: the user is told why nothing printed and offered to
// keep the pages (the PDF at pdf) as a PDF instead, named in the save dialog (in the
// Documents folder, after title); the copy is then made and the user told where it is.
// True when the pages were kept (kept names the file); false when the user declined or the
// copy failed (message then says why).
bool OfferPdfInstead(const std::string& pdf, const std::string& title, std::string& message, std::string& kept);

// The pages printed to the program's own PDF printer (the PDF at pdf): kept where the save
// dialog names (offering title + ".pdf" in the Documents folder) and the user told where.
// True when kept (kept names the file); false when cancelled or the copy failed (message).
bool SavePrintedPdf(const std::string& pdf, const std::string& title, std::string& message, std::string& kept);

// The save dialog for a PDF of the user's ("Please name the PDF file", name offered, in the
// Documents folder); empty when cancelled or when no dialog can be shown.
std::string AskPdfSavePath(const std::string& name);
// Tells the user where a PDF went.
void ShowPdfWritten(const std::string& path);
