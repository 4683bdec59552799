// CPrintLabels: the "Print Forms/Labels..." window (FORM 22854 "F_LABELS"), which prints a
// layout of the forms folders, a form or a sheet of labels, for the records of a list
// window: products ('PROD', the items list's Print Product Labels...) and assets ('ASST',
// the assets list's Print Asset Labels...). The user picks the layout ("Use Form:", the
// document remembers the choice per table), where the output goes (the preview, the
// printer, a PDF file named in the save dialog, or e-mail), whether only the highlighted
// records print, and a message the layout may show; the chosen layout shows by its
// thumbnail when it has one. "Layout..." opens the Form Layout
// window on the chosen layout's page. A sheet of labels that asks for its start label
// asks it as it prints ("Start at Label"). Modal, main thread.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"
#include "dialogs/print_invoices_window.h"
#include "ui/framework/form.h"

class CFileList;
class CSelection;

constexpr std::int16_t kPrintLabelsForm = 22854;

// What a table's records print on: the layout type and the id under which the document
// remembers the layout chosen.
struct LabelsKind {
  FourCharCode layoutType = 0;
  std::int16_t rememberedId = 0;
};
// Names 'STMT' 205, products 'PROD' 206, jobs 'JOB_' 207, assets 'ASST' 210; false for
// another table.
bool LabelsKindOfTable(std::int32_t table, LabelsKind& kind);

class CPrintLabels : public CForm {
 public:
  enum Item : std::int16_t {
    B_OK = 1,
    B_CANCEL = 2,
    M_WHERE = 3,
    M_FORM = 4,
    B_LAYOUT = 5,
    C_HIGHLIGHT = 6,
    T_HIGHLIGHTED = 7,
    T_HELP = 8,
    E_MESSAGE = 10,
    P_PAGE = 11
  };

  // parameter: the TransactionFormOptions of the run (layouts filled, rememberedId in
  // options.remembered).
  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  std::string ChosenPath();

  TransactionFormOptions* mOptions = nullptr;
};

// The window for the highlighted records of a list (listed: the whole list, printed when
// the user turns "Print Highlighted Records Only" off; may be null), then the print. Both
// selections stay the caller's. False when cancelled or nothing printed (the user told why).
bool RunPrintLabels(CSelection& highlighted, CSelection* listed);
// Print Product Labels... / Print Asset Labels... of a list window: the window over a copy
// of the highlighted rows (in sort order), the whole list offered besides.
bool PrintHighlightedLabels(CFileList& list);
