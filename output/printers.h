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
// ("No CUPS server is running ...", or the server's own error text).
int SubmitPrintJob(const std::string& printer, const std::string& path, const std::string& title, int copies,
                   bool landscape, std::string& message);
