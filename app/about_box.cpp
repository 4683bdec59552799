#include "app/about_box.h"

#include <memory>

#include "app/data/about_credits_table.h"
#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "documents/document_info.h"
#include "platform/window/controls.h"
#include "platform/window/device_context.h"
#include "platform/window/text_wrap.h"
#include "platform/window/window_system.h"
#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"
#include "dialogs/list_print.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "ui/framework/framework_layer.h"
#include "reports/report_device.h"
#include "shell/program_version.h"
#include "storage/destination_text_file.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/bartender.h"
#include "ui/framework/modal_forms.h"

using app_data::kAboutCreditsTable;

namespace {

enum : std::int16_t { M_TABS = 1, L_PIC = 2, L_TEXT = 3, T_LINK = 4, T_VERSION = 5, B_PRINT = 6, B_SAVE = 7,
                      T_VERSION2 = 12, B_CLOSE = 13, L_MARQUEE = 14, T_ARCH = 15 };
constexpr std::int16_t kCreditsItems[] = {L_PIC, T_VERSION, T_VERSION2, T_ARCH, T_LINK, L_MARQUEE};
constexpr std::int32_t kPrintCommand = 9, kPageSetupCommand = 8, kCopyCommand = 19;
constexpr char kBuildText[] = "202511.07.1526";

// Lines ended by CR, the program's own line end, for the text fields.
std::string CarriageReturnLines(const std::string& text) {
  std::string out;
  for (const std::string& line : ConfigurationLines(text)) out += line + "\r";
  return out;
}

std::string CreditsText() {
  std::string text;
  for (std::size_t row = 0; row < kAboutCreditsTable.rows; ++row) text += std::string(kAboutCreditsTable.Cell(row, 0)) + "\r";
  return text;
}

// The text broken at blanks to the width of the field, whose lines do not break by
// themselves: each line ends with CR.
std::string FittedToField(CForm& form, std::int16_t item, const std::string& text) {
  constexpr int kFieldMargins = 6;
  auto* field = dynamic_cast<CXEditText*>(form.GetPane(item));
  const Hwnd native = field ? field->NativeWindow() : 0;
  CWindowDC* dc = native ? gWindowSystem->GetDC(native) : nullptr;
  if (!dc) return text;
  const int width = gWindowSystem->GetClientRect(native).Width() - kFieldMargins;
  std::string plain;
  for (const std::string& line : ConfigurationLines(text)) plain += (plain.empty() ? "" : "\n") + line;
  std::string out;
  for (const std::string& line : WrapText(plain, width, [&](std::string_view piece) { return dc->GetTextExtent(piece).x; }))
    out += line + "\r";
  return out;
}

// A text field of the window: long texts, read only.
void MakeReadingField(CForm& form, std::int16_t item) {
  auto* field = dynamic_cast<CXEditText*>(form.GetPane(item));
  if (!field) return;
  field->maxLength = 32000;
  if (field->NativeWindow()) gWindowSystem->SendMessage(field->hwnd, EM_LIMITTEXT, WParam(field->maxLength), 0);
  field->SetFlags(field->editFlags | kEditReadOnly);
}

}  // namespace

std::string AboutVersionText() { return std::string("version ") + ProgramVersionNumber(); }
std::string AboutBuildText() { return std::string("Build: ") + kBuildText; }
std::string AboutArchitectureText() {
#if defined(__x86_64__)
  return "Architecture: x86_64";
#elif defined(__aarch64__)
  return "Architecture: aarch64";
#else
  return "Architecture: unknown";
#endif
}

std::vector<std::string> ConfigurationLines(const std::string& text) { return PrintedTextLines(text); }

std::string PrintConfigurationText(const std::string& text, std::int32_t destination, const std::string& path,
                                   std::string* textResult) {
  return PrintTextLines("System Configuration", text, destination, path, textResult);
}

void CAbout::Dispose() {
  // Shift held at closing lifts no checks here: that needs the support privilege elsewhere.
  CForm::Dispose();
}

bool CAbout::Before(void* parameter) {
  MakeReadingField(*this, L_TEXT);
  MakeReadingField(*this, L_MARQUEE);
  SetTextString(T_VERSION, AboutVersionText());
  SetTextString(T_VERSION2, AboutBuildText());
  SetTextString(T_ARCH, AboutArchitectureText());
  SetTextString(L_MARQUEE, FittedToField(*this, L_MARQUEE, CreditsText()));
  SetControlValue(M_TABS, 1);
  ShowPage(1);
  return CForm::Before(parameter);
}

void CAbout::ShowPage(std::int16_t page) {
  mPage = page == 2 ? 2 : 1;
  for (std::int16_t item : kCreditsItems) {
    if (mPage == 1) ShowItem(item); else HideItem(item);
  }
  for (std::int16_t item : {L_TEXT, B_PRINT, B_SAVE}) {
    if (mPage == 2) ShowItem(item); else HideItem(item);
  }
  if (mPage == 2) {
    mText = GetDocumentInfoText(ProgramVersionNumber());
    SetTextString(L_TEXT, CarriageReturnLines(mText));
  }
}

void CAbout::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case M_TABS:
      return ShowPage(GetControlValue(M_TABS));
    case B_PRINT:
      return DoCommand(kPrintCommand);
    case B_SAVE: {
      CDestinationTextFile* file = AskSaveTextFile(PStrConstant("System Configuration"));
      if (!file) return;
      OSErr error = file->Open(GENERIC_READ | GENERIC_WRITE);
      if (error == noErr) error = file->WriteSome(mText.data(), std::uint32_t(mText.size()));
      if (error == noErr) error = file->Commit();
      file->Dispose();
      if (error != noErr) ReportOSError(error);
      return;
    }
    default:
      return;
  }
}

void CAbout::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kPrintCommand && mPage == 2) {
    const std::string path = PrintConfigurationText(mText, kReportPDF, DefaultListPrintPath("System Configuration"));
    if (!path.empty()) LogMessage("[INFO] system configuration printed to %s", path.c_str());
    return;
  }
  CForm::DoCommand(command, a, b);
}

void CAbout::UpdateMenus() {
  CForm::UpdateMenus();
  if (mPage == 2 && gBartender) {
    for (std::int32_t command : {kPageSetupCommand, kPrintCommand, kCopyCommand}) gBartender->EnableMenuCommand(command);
  }
}

bool ShowAboutBox() {
  if (!gWindowSystem) return false;
  RunModalForm(new CAbout, kAboutForm, nullptr, nullptr);
  return true;
}
