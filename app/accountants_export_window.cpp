#include "app/accountants_export_window.h"

#include <system_error>

#include "accounting/period_popups.h"
#include "accounting/periods.h"
#include "app/backup_user_commands.h"
#include "controls/popup.h"
#include "dialogs/banking_support.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "documents/window_choices.h"
#include "export/accountant_export.h"
#include "export/api_export.h"
#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "output/mail_sending.h"
#include "output/mail_values.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t {
  M_FORMAT = 1, M_FROM = 3, M_TO = 4, T_PERIOD = 5, T_BV = 9, C_MAPCODE = 10, M_BANK = 11, C_EMAIL = 12
};
const PeriodPopupSpec kPeriodsWithData{5};  // up to the current period

void FillPeriods(CForm& form, std::int16_t item) {
  auto* popup = dynamic_cast<CPopup*>(form.GetPane(item));
  const CPeriods* periods = CPeriods::Installed();
  if (!popup || !periods) return;
  popup->DeleteAllItems();
  PeriodPopupItems items;
  FillPeriodPopup(*periods, kPeriodsWithData, items);
  for (const PeriodPopupItem& entry : items) popup->AppendLiteralItem(entry.text);
}

void ShowPeriod(CForm& form, std::int16_t item, std::int16_t period) {
  const CPeriods* periods = CPeriods::Installed();
  const int at = periods ? PeriodPopupItemOfPeriod(*periods, kPeriodsWithData, period) : 0;
  form.SetPopupItem(item, std::int16_t(at >= 1 ? at : 1));
}

// Whether every account has the accountant's code recorded.
bool EveryAccountHasAccountantCode() {
  OwnedRecord account(NewRecordForTable(kAccountTable));
  CSelection* all = NewSelection(kAccountTable);
  all->SelectAll();
  account->AttachSelection(all);
  account->ownsSelection = 1;
  for (std::int32_t i = 0; i < all->Count(); ++i)
    if (account->LoadAt(i) && account->GetFieldString(AccountFields::AccountantCode).empty()) return false;
  return true;
}

// The reminder before a whole document goes to the accountant by e-mail: how to get in.
void RemindOfTheWayIn() {
  const char* message = gGlobal->Boolean(kBooleanMultiUserPasswords)
                            ? "Don't forget to give your accountant a username and password for getting into the document"
                        : !gGlobal->Text("password_hash").empty()
                            ? "Don't forget to give your accountant the password for getting into the document"
                            : nullptr;
  if (message)
    TellAlert(message, "For better security, you might want to convey that information by alternative means, rather "
                       "than in the email");
}

}  // namespace

std::string AccountantExportSubject(const std::string& company, const std::string& format, const std::string& from,
                                    const std::string& to) {
  if (from.empty()) return "Accounts for " + company + " in " + format + " format";
  return "Accounts for " + company + ", " + from + " - " + to + " in " + format + " format";
}

bool SendAccountantExport(const std::string& path, const std::string& subject) {
  // The user addresses the message in the mail window; the file goes with it.
  SpoolMail mail = CurrentMailValues();
  mail.subject = subject;
  mail.text = "Please see attached file...";
  mail.html.clear();
  if (!RunMailAttachmentWindow(mail)) return false;
  const std::string recipients = mail.recipients == "null" ? std::string() : mail.recipients;
  return SendMail({recipients, path, mail.subject, std::string(), mail.text, mail.html}) == MailOutcome::kSent;
}

std::string AccountantExportFormatText(const std::string& format, std::int16_t from, std::int16_t to,
                                       const std::string& bank, bool useCodes) {
  std::string text = "accountant:" + format + ";from=" + std::to_string(from) + ";to=" + std::to_string(to);
  if (!bank.empty()) text += ";bank=" + bank;
  if (useCodes) text += ";codes=1";
  return text;
}

bool CAccountantExport::Before(void* parameter) {
  mResult = static_cast<std::string*>(parameter);
  mFormats = AccountantExportFormatNames();
  if (auto* popup = dynamic_cast<CPopup*>(GetPane(M_FORMAT))) {
    popup->DeleteAllItems();
    popup->AppendLiteralItem("Brantovale");
    popup->AppendItems("(-");
    for (const std::string& name : mFormats) popup->AppendLiteralItem(name);
  }
  const std::int16_t remembered = RememberedChoice("accountantFormat");
  SetPopupItem(M_FORMAT, remembered >= 3 && std::size_t(remembered - 2) <= mFormats.size() ? remembered : 1);
  SetChecked(C_MAPCODE, RememberedChoice("accountantGLCodes") != 0);

  mBanks.clear();
  if (auto* banks = dynamic_cast<CPopup*>(GetPane(M_BANK))) {
    banks->DeleteAllItems();
    const std::string home;
    for (const BankAccountEntry& bank : BankAccountList(BankFilter::kAll, &home)) {
      mBanks.push_back(bank.code);
      banks->AppendLiteralItem(bank.popupText);
    }
    if (mBanks.empty()) {
      TellAlert("No bank accounts available", "");
      abortOpening = true;
      return false;
    }
    banks->AppendItems("(-;All ");
  }
  SetPopupItem(M_BANK, std::int16_t(mBanks.size() + 2));

  FillPeriods(*this, M_FROM);
  FillPeriods(*this, M_TO);
  if (const CPeriods* periods = CPeriods::Installed()) {
    ShowPeriod(*this, M_FROM, periods->StartOfRelativeYear(0));
    ShowPeriod(*this, M_TO, periods->Current());
  }
  if (!EveryAccountHasAccountantCode()) {
    SetChecked(C_MAPCODE, false);
    DisableItem(C_MAPCODE);
  }
  ShowForFormat();
  return CForm::Before(parameter);
}

void CAccountantExport::ShowForFormat() {
  const bool backup = GetPopupItem(M_FORMAT) == 1;
  for (std::int16_t item : {M_FROM, M_TO, T_PERIOD, C_MAPCODE, M_BANK}) backup ? HideItem(item) : ShowItem(item);
  backup ? ShowItem(T_BV) : HideItem(T_BV);
}

std::int16_t CAccountantExport::ChosenPeriod(std::int16_t item) {
  const CPeriods* periods = CPeriods::Installed();
  return periods ? PeriodOfPeriodPopupItem(*periods, kPeriodsWithData, GetPopupItem(item)) : 0;
}

void CAccountantExport::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case M_FORMAT:
      ShowForFormat();
      break;
    case M_FROM:
      if (ChosenPeriod(M_FROM) > ChosenPeriod(M_TO)) SetPopupItem(M_TO, GetPopupItem(M_FROM));
      break;
    case M_TO:
      if (ChosenPeriod(M_FROM) > ChosenPeriod(M_TO)) SetPopupItem(M_FROM, GetPopupItem(M_TO));
      break;
    default:
      break;
  }
}

bool CAccountantExport::Export() {
  const std::int16_t chosen = GetPopupItem(M_FORMAT);
  RememberChoice("accountantFormat", chosen);
  if (CPane* codes = GetPane(C_MAPCODE); codes && codes->active) RememberChoice("accountantGLCodes", IsSet(C_MAPCODE) ? 1 : 0);
  const std::string company = gGlobal->Text("name");
  if (chosen == 1) {
    std::string backup;
    if (!BackupCommand([] { return CheckPrivilege(kBackupPrivilege, false) && CheckPrivilege(kRemoteSavePrivilege, false); },
                       &backup)) {
      return false;
    }
    mWritten = backup;
    if (mResult) *mResult = backup;
    if (IsSet(C_EMAIL)) {
      RemindOfTheWayIn();
      SendAccountantExport(backup, AccountantExportSubject(company, "Brantovale", {}, {}));
    }
    return true;
  }
  const std::size_t index = std::size_t(chosen - 3);
  if (chosen < 3 || index >= mFormats.size()) return false;
  const std::int16_t bankItem = GetPopupItem(M_BANK);
  const std::string bank =
      bankItem >= 1 && std::size_t(bankItem) <= mBanks.size() ? mBanks[std::size_t(bankItem - 1)] : std::string();
  const std::string path = AskSaveFilePath("Save Accountant's Export file", company + ".txt");
  if (path.empty()) return false;
  ExportRequest request;
  request.table = "Transaction";
  request.format = AccountantExportFormatText(mFormats[index], ChosenPeriod(M_FROM), ChosenPeriod(M_TO), bank,
                                              IsSet(C_MAPCODE));
  request.output = path;
  std::string error;
  APIExport(request, error);
  if (!error.empty()) {
    // The export wrote beside the path: what stands there (an older file, a link, a
    // device) is left as it was.
    TellAlert("The accountant's export was not made.", error);
    return false;
  }
  mWritten = path;
  if (mResult) *mResult = path;
  if (IsSet(C_EMAIL)) {
    const CPeriods* periods = CPeriods::Installed();
    Str255 name = {0};
    const std::string from = periods ? PStrToString(periods->GetPeriodName(ChosenPeriod(M_FROM), name)) : std::string();
    const std::string to = periods ? PStrToString(periods->GetPeriodName(ChosenPeriod(M_TO), name)) : std::string();
    SendAccountantExport(path, AccountantExportSubject(company, mFormats[index], from, to));
  }
  return true;
}

void CAccountantExport::After() {
  if (!Export()) {
    valid = false;  // the window stays open with the choices made
    return;
  }
  CForm::After();
}

std::string RunAccountantExportWindow() {
  if (HeadlessFlag || !gWindowSystem) return {};
  std::string written;
  RunModalForm(new CAccountantExport, kAccountantExportForm, &written, nullptr);
  return written;
}
