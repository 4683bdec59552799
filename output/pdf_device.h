// CXPDFer: the output device that draws a form printer's pages straight into a PDF file
// through the canvas's PDF mode, and the naming of PDF files made in the temporary folder.
// Geometry, cells and the page loop are the previewer's (output/output_device.h); the PDF
// page applies the print scale itself, so the device keeps its rectangles unscaled.
#pragma once

#include <string>

#include "output/output_device.h"

// The name of the current record's output ("ReadMe" at start); a PDF made without a
// named output file is called after it. Main thread.
extern std::string gOutputName;

// Creates a new empty file in the private temporary folder named after name (made safe
// for a file name), "name.pdf" or, when that exists, "name (n).pdf" with n a process-wide
// counter (".ps" with postScript). Created exclusively, never through a link. Returns its
// path, "" when none could be made.
std::string MakePdfFileSpec(bool postScript, const std::string& name);

class CXPDFer : public CXPreviewer {
 public:
  void BeginPage() override;
  void EndPage() override;
  bool OutputAppliesScale() const override { return true; }
  // Writes the job to outputFile, or to a new file named after gOutputName when none is
  // given (askUser cannot name one without windows); false when the PDF cannot be written
  // (message says why, no partial file is left).
  bool RunJob(bool askUser, const std::string& title) override;
};
