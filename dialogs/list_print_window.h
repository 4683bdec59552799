// The Print List window (FORM 16808 "F_REP_HIONLY") that File > Print of a list opens: where
// the list goes (the preview, the printer or a PDF file named in the save dialog), whether
// only its highlighted rows print, and whether the rows are subtotalled by the column the
// list is sorted by; then the print (list_print.h). Modal, main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

class CListPane;
class CPrintOptions;
struct ListPrintRequest;

constexpr std::int16_t kListPrintForm = 16808;

// What the window offers and what the user chose.
struct ListPrintChoice {
  std::int32_t highlighted = 0;  // rows highlighted in the list
  std::int32_t listed = 0;       // rows in the list
  std::string sortTitle;         // the title of the sort column; empty: not sorted by a column
  std::int16_t destination = 1;  // M_WHERE: 1 Preview, 2 Printer, 3 PDF File
  bool highlightedOnly = false;
  bool subtotal = false;
};

class CListPrintForm : public CForm {
 public:
  enum Item : std::int16_t {
    B_OK = 1,
    B_CANCEL = 2,
    M_WHERE = 3,
    C_HIGHLIGHT = 5,
    T_HIGHLIGHTED = 6,
    C_SUBTOTAL = 7
  };

  // parameter: the ListPrintChoice, filled back when the user prints.
  void Setup(void* parameter) override;
  void After() override;

 private:
  ListPrintChoice* mChoice = nullptr;
};

// The list flags of the stored print options: only the highlighted rows, subtotals.
constexpr std::int32_t kPrintHighlightedOnlyFlag = 0x1, kPrintSubtotalFlag = 0x2;

// The print options the document keeps under a list's number (the defaults when none),
// and keeping them.
CPrintOptions LoadListPrintOptions(std::int16_t id);
void SaveListPrintOptions(CPrintOptions& options, std::int16_t id);
// The Print List window's place (1 Preview, 2 Printer, 3 PDF File) of a report destination
// (the preview for any other).
std::int16_t ListPrintPlace(std::int32_t destination);

// Asks how to print the list and prints it: the window opens on the place kept in the
// list's print options (GetPrintOptionsID), and what the user chose is kept there; false when the user cancelled (or named no PDF
// file) or nothing could be printed. A run without windows prints the whole list (its
// highlighted rows when some but not all are highlighted) to a PDF in the documents folder.
bool AskAndPrintList(CListPane& list);

// The window's part of a print, for any window that prints through it: asks where the
// output goes (a PDF's file in the save dialog) and fills the request; false when the user
// cancelled. A run without windows takes a PDF in the documents folder, the highlighted
// rows only when some but not all are highlighted. FinishListPrint then tells the user
// where a PDF went and answers whether the print was made.
bool AskListPrint(ListPrintChoice& choice, ListPrintRequest& request);
bool FinishListPrint(const ListPrintChoice& choice, const std::string& written);
