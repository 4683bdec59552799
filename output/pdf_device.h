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
  // (message says why, no partial file is left). In per-recipient mode the pages go into a
  // PDF for the form printer's current recipient, mailed when it ends; with separate
  // e-mails per record each record gets a PDF of its own, named after its title.
  bool RunJob(bool askUser, const std::string& title) override;

  // Per-recipient PDFs: the current recipient's PDF starts (nothing when the recipient is
  // "null"), and ends: written, then mailed with the texts below when a page was output, or
  // deleted when no page was begun. A mail that fails with "Stop" aborts the job.
  void BeginRecipientPDF();
  void EndRecipientPDF();

  bool perRecipient = false;            // mail each recipient's pages (output kind e-mail)
  bool separateEmailsPerRecord = false;  // one PDF and message per record
  std::string subjectTemplate;          // expanded for each message
  std::string textBody;
  std::string htmlBody;

  // Results of per-recipient mode: the messages sent.
  std::int32_t messagesSent = 0;

 protected:
  void BeforeCell() override;
  void AfterCell(bool recordComplete) override;

 private:
  std::string mRecipient;        // the addressee of the PDF being written; empty: none
  bool mRecipientOpen = false;   // a recipient's PDF is being written
  std::int16_t mPagesAtStart = 0;  // pagesOutput when it began
};
