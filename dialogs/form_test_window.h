// CFormTest: the "Test Form..." window (FORM 3105 "F_PRINTTEST"), with which a form layout
// is test-printed: with data from the open document (optionally stopping after one page),
// as a formula listing, or as a page full of labels without data, to the chosen output.
// The output popup never offers "Email". Without a document open only the printing without
// data is possible. The window remembers its choice and whether the last test used data
// for the rest of the run.
//
// TestPrintLayout runs the window for a layout file and prints it as chosen, then lists the
// errors of its calculations in the errors window (form_errors_window.h); the Reports
// menu's "Test Form..." opens it on the first layout of the forms folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/form.h"

constexpr std::int16_t kFormTestForm = 3105;
// The Reports menu command that opens the window.
constexpr std::int32_t kTestFormCommand = 12610;

// The options the window edits.
struct FormTestOptions {
  static constexpr std::uint16_t kStopAfterOnePage = 0x01;
  static constexpr std::uint16_t kLabelsWithoutData = 0x02;
  std::uint16_t flags = 0;
  std::int16_t destination = 1;  // line of "Preview;Printer;Email;HTML File;Text File;Excel;Word"
  bool title = false, date = false, pageNumbers = false;
  bool formulaListing = false;   // out: "Print Formula Listing" was chosen
  std::vector<std::string> layouts;  // the layouts offered (names); chosen: the one picked
  std::string chosen;
  std::string message;  // shown under the choices
};

class CFormTest : public CForm {
 public:
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  // Enables or disables the headings and the output popup; "Email" stays disabled.
  void EnableDestinationItems(bool on);

 private:
  FormTestOptions* mOptions = nullptr;
};

// The remembered choice (item 12, 13 or 15) and use-data switch, as the next window starts.
std::int16_t RememberedFormTestChoice();
bool FormTestUsesData();

// Runs the window on options; true when it was accepted.
bool RunFormTest(FormTestOptions& options);
// The window for the layout files named (the first chosen), then the print as chosen.
// False when cancelled or nothing could be printed; what happened is logged.
bool TestPrintLayout(const std::vector<std::string>& paths);
// The layout files of the forms folders (custom first), for the Reports menu's command.
std::vector<std::string> FormLayoutFiles();
