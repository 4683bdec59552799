// CPrintReportForm: the "Print Form..." window (FORM 13514 "F_PRTFRM"), which prints a
// context-free layout (file type 'REPT': a form without records, such as a fax cover
// sheet) or a Form Group of them, chosen from the Reports menu. It shows what the layout
// says of itself (its description; one that begins with "=" is an expression, whose value
// shows instead) and its thumbnail (none for a Form Group), and asks where the pages go: the preview, the printer, or a PDF file named
// in the save dialog (the choice kept for the next opening while the program runs). A Form
// Group prints its members one after another, pausing at each "#" for a change of paper.
// "Layout..." opens the Form Layout window on the layout's page; for a Form Group, or with
// Ctrl held, it reads "Edit" and opens the file itself for editing (the group in its own
// window, a layout in the forms designer, for a user who may use unsigned forms) and the
// window closes. Modal, main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

constexpr std::int16_t kPrintReportFormForm = 13514;

// Destinations, the lines of the window's output popup.
constexpr std::int16_t kReportFormToPreview = 1;
constexpr std::int16_t kReportFormToPrinter = 2;
constexpr std::int16_t kReportFormToPDF = 3;

struct ReportFormOptions {
  std::string path;  // the layout file (or Form Group) to print
  std::int16_t destination = kReportFormToPreview;
  std::string output;  // the PDF to write; empty: asked in the save dialog
};

class CPrintReportForm : public CForm {
 public:
  enum Item : std::int16_t { B_OK = 1, B_CANCEL = 2, M_WHERE = 3, B_LAYOUT = 4, T_HELP = 5, P_PAGE = 6 };

  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;
  // "Layout..." reads "Edit" while Ctrl is held.
  void Dawdle(std::uint32_t& wantedTicks) override;

 private:
  // The layout's description and thumbnail.
  void ShowLayout();
  // Whether "Layout..." edits the file itself: a Form Group, or Ctrl held.
  bool EditsTheFile() const;
  void ShowLayoutButton();

  ReportFormOptions* mOptions = nullptr;
  bool mGroup = false;      // the file is a Form Group
  bool mShowsEdit = false;  // B_LAYOUT reads "Edit"
};

// What the window shows of a layout: its description, or for one that begins with "=" the
// value of the expression after it, as text; "" for a file that is no layout.
std::string ReportFormHelp(const std::string& path);
// Prints the context-free layout (or Form Group) once as the options say. False with error
// saying why ("" when the user cancelled at a question).
bool PrintReportForm(ReportFormOptions& options, std::string& error);
// The window for the layout, then the print; the user is told why nothing printed. False
// when cancelled or nothing printed.
bool RunPrintReportForm(const std::string& path);
