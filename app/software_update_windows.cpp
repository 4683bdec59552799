#include "app/software_update_windows.h"

#include "app/software_update.h"
#include "app/update_file_list_pane.h"
#include "controls/web_view.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/upgrade_on_open.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/num_formatter.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "platform/external_process.h"
#include "platform/ui_port.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::int16_t kUpdateListForm = 9839;
// The files of the update list window while it is open.
std::vector<UpdateFile>* sListFiles = nullptr;
constexpr char kChangeHistory[] = "https://www.brantovale.invalid/changes.html";
constexpr std::int32_t kSecondsPerDay = 86400;
// The interval in days of the popup's choices (1-based; 0 for none).
constexpr std::int32_t kIntervals[] = {0, 1, 7, 30};
// Whether Shift was held as Check Now was chosen.
bool sShiftAtCheck = false;

PreferencesBlock Prefs() { return PreferencesOf(*gGlobal); }

std::string DateText(Date1904 date) {
  Str255 text = {0};
  StartNumFormatter().FormatDate(1, date, text);
  return PStrToString(text);
}

}  // namespace

bool CSoftwareUpdateSetup::Before(void* parameter) {
  const bool ok = CForm::Before(parameter);
  PreferencesBlock prefs = Prefs();
  std::uint8_t days = prefs.Byte(PreferenceOffset("swDa"));
  if (days == 0 || days > 127) prefs.SetByte(PreferenceOffset("swDa"), days = 1);
  SetPopupItem(M_DAYS, days == 7 ? 2 : 1);
  SetChecked(C_AUTO, prefs.Boolean(PreferenceOffset("swAu")));
  ItemHit(C_AUTO);
  // The 64-bit box is for those who hold Ctrl as the window opens; the beta box stays hidden.
  SetChecked(C_64, Request64BitInstaller());
  if (!HeadlessFlag && (CurrentUIPort().KeyIsDown(kKeyControl) || HeldAsOfInput(VK_CONTROL))) ShowItem(C_64);
  return ok;
}

void CSoftwareUpdateSetup::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == C_64) return Hit64BitBox();
  PreferencesBlock prefs = Prefs();
  if (item == C_AUTO) {
    prefs.SetBoolean(PreferenceOffset("swAu"), GetControlValue(C_AUTO) != 0);
    if (GetControlValue(C_AUTO) != 0) EnableItem(M_DAYS);
    else DisableItem(M_DAYS);
    item = M_DAYS;
  }
  if (item == M_DAYS) {
    if (!prefs.Boolean(PreferenceOffset("swAu"))) return SetTextString(T_NEXT, "");
    const std::int16_t choice = GetPopupItem(M_DAYS);
    const std::int32_t days = choice >= 0 && choice < 4 ? kIntervals[choice] : 0;
    prefs.SetByte(PreferenceOffset("swDa"), static_cast<std::uint8_t>(days));
    const Date1904 next = DateToday() + static_cast<Date1904>(days) * kSecondsPerDay;
    prefs.SetLong(PreferenceOffset("swNe"), static_cast<std::int32_t>(next));
    SetTextString(T_NEXT, "Next scheduled check: " + DateText(next));
  }
}

void CSoftwareUpdateSetup::Hit64BitBox() {
  const bool on = GetControlValue(C_64) != 0;
  SetRequest64BitInstaller(on);
  if (on) return;
  if (DoAlert("Downgrade your 64-bit installation to a 32-bit installation?",
              "Do this if you need to have COM integration with 32-bit apps", 1, nullptr, "Give me 32 bit",
              "Stay on 64 bit", nullptr, 0) == 1)
    return;
  SetRequest64BitInstaller(true);
  SetChecked(C_64, true);
}

void CSoftwareUpdateSetup::Accept() {
  sShiftAtCheck = !HeadlessFlag && (CurrentUIPort().KeyIsDown(kKeyShift) || HeldAsOfInput(VK_SHIFT));
  CForm::Accept();
}

bool RunSoftwareUpdateSetup(bool& shiftHeld) {
  sShiftAtCheck = false;
  const bool check = RunModalForm(new CSoftwareUpdateSetup, kSoftwareUpdateSetupForm, nullptr, nullptr);
  shiftHeld = check && sShiftAtCheck;
  return check;
}

std::string ReleaseNotesAddress(const UpdateFile& file) {
  std::string link = file.Attribute("changelog");
  if (link.empty()) link = kChangeHistory;
  if (link.size() > 9 && link.find("?for_vers=") != std::string::npos) link += std::string("&from_vers=") + kProgramVersion;
  return link;
}

CPane* CSoftwareUpdateForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_FILES || !sListFiles) return CForm::InstallListPane(spec, item);
  mFiles = sListFiles;
  mList = new CUpdateFileListPane;
  mList->Install(window, this, *mFiles, spec.bounds, item);
  return mList;
}

bool CSoftwareUpdateForm::Before(void* parameter) {
  const bool ok = CForm::Before(parameter);
  HideItem(C_OPT);
  if (mList && mList->Rows() > 0) mList->selection.SelectRow(0, false, true);
  ItemHit(L_FILES);
  return ok;
}

void CSoftwareUpdateForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!mFiles) return;
  if (item == L_FILES) {
    const std::int32_t row = mList ? mList->selection.First() : -1;
    SetTextString(T_DETAILS, row >= 0 && row < static_cast<std::int32_t>(mFiles->size())
                                 ? (*mFiles)[static_cast<std::size_t>(row)].Attribute("description")
                                 : std::string());
    bool any = false;
    for (const UpdateFile& file : *mFiles) any = any || file.selected;
    any ? EnableItem(B_INSTALL) : DisableItem(B_INSTALL);
  } else if (item == T_DETAILS) {
    const std::string link = ExtractFirstLink(GetTextString(T_DETAILS, 255));
    if (!link.empty()) OpenWithDesktop(link);
  }
}

bool RunUpdateListWindow(std::vector<UpdateFile>& files) {
  sListFiles = &files;
  const bool accepted = RunModalForm(new CSoftwareUpdateForm, kUpdateListForm, nullptr, nullptr);
  sListFiles = nullptr;
  return accepted;
}

std::string ExtractFirstLink(const std::string& text) {
  std::size_t at = text.find("http://");
  if (at == std::string::npos) at = text.find("https://");
  if (at == std::string::npos) return {};
  return text.substr(at, text.find(' ', at) == std::string::npos ? std::string::npos : text.find(' ', at) - at);
}

bool CSoftwareUpdateForm8::Before(void* parameter) {
  const bool ok = CForm::Before(parameter);
  const auto* file = static_cast<const UpdateFile*>(parameter);
  if (auto* notes = dynamic_cast<CWebView*>(GetPane(W_NOTES, -1)); notes && file) notes->Navigate(ReleaseNotesAddress(*file));
  return ok;
}

bool RunSingleUpdateWindow(const UpdateFile& file) {
  ParamText0(file.Attribute("description").substr(0, 255));
  Str255 name = {0};
  StringToPStr(file.Attribute("name").substr(0, 255), name);
  ParamText(nullptr, name, nullptr, nullptr);
  return RunModalForm(new CSoftwareUpdateForm8, kSingleUpdateForm, const_cast<UpdateFile*>(&file), nullptr);
}
