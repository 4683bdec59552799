// CPageSetupForm: the page set-up window and printer chooser of every printing window (FORM
// 15713 "F_PAGESETUP", "Page Setup"): the printer output goes to (the Brantovale PDF
// printer and the CUPS queues, output/printer_chooser.h), the paper it prints on and the
// orientation, with the paper's size and the printable area the choice gives. It edits a
// copy of a print record and writes it back on OK; Cancel leaves the record as it was.
// Without a CUPS scheduler it says so plainly and offers the PDF printer alone; a record
// whose stored queue has gone opens on the default printer and says which went. The
// composition root installs EditPageSetup as the program's page set-up (AskPageSetup), so
// reports, forms and list prints all reach it. Modal, main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/printer_chooser.h"
#include "ui/framework/form.h"

constexpr std::int16_t kPageSetupForm = 15713;

class CPageSetupForm : public CForm {
 public:
  enum Item : std::int16_t { B_OK = 1, B_CANCEL, M_PRINTER, T_PRINTER, M_PAPER, X_ORIENT, R_PORTRAIT, R_LANDSCAPE, T_SIZE };

  // What the window edits, and the title of its default button ("OK", "Select").
  struct Request {
    PrintRecord* record = nullptr;
    std::string okTitle = "OK";
  };

  bool Before(void* parameter) override;  // parameter: a Request
  void ItemHit(std::int16_t item) override;
  void After() override;

  // The record as the window shows it now.
  const PrintRecord& Working() const { return mWorking; }

 private:
  void ShowPrinter();
  void FillPapers();
  void ShowSize();

  Request* mRequest = nullptr;
  PrintRecord mWorking;
  PrinterList mPrinters;
  std::vector<PrinterPaper> mPapers;
  std::string mNotice;  // why the record's own printer is not the one shown
};

// Runs the window on the record; true when OK wrote the choice into it. okTitle names the
// default button ("Select" when a printer is being chosen).
bool EditPageSetup(PrintRecord& record, const std::string& okTitle = "OK");
