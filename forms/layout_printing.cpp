#include "forms/layout_printing.h"

#include <typeinfo>

#include "documents/global.h"
#include "documents/global_preferences.h"
#include "forms/form_group_file.h"
#include "forms/form_group_printing.h"
#include "forms/form_layout_file.h"
#include "forms/form_printer.h"
#include "forms/server_form_printing.h"
#include "foundation/pstring.h"
#include "foundation/log.h"
#include "output/pdf_device.h"
#include "output/printer_chooser.h"
#include "output/preview_shower.h"
#include "output/spool_file.h"
#include "output/thumbnailer.h"
#include "records/name.h"
#include "records/privileges.h"
#include "records/selection.h"
#include "script/identifier.h"
#include "storage/x_data_file.h"

namespace {

enum class ServerPrintedForm { kShown, kCancelled, kNotPrinted };

// The server prints the layout over the selection (named for the request) and its spool
// document is previewed; kNotPrinted when the server failed and this machine must print.
ServerPrintedForm PrintOnServer(CFormPrinter& printer, const FormLayout& layout, const std::string& path,
                                CSelection& selection, const std::string* message, CXPrinter& device) {
  Str255 name;
  NewGuidName(name);
  selection.SetName(name);
  const ServerFormVariables variables =
      ServerFormRequestVariables(layout.fileType, PStrToString(name), printer.includeBranches);
  Rect paper, page;
  device.GetPageRect(paper, page);
  const std::uint32_t contactRole = gMailFormSeparateAddresses ? std::uint32_t(printer.contactRoles) : 0;
  std::string spoolPath;
  const ServerFormOutcome outcome = PrintFormOnServer(path, layout.fileType, message ? *message : std::string(),
                                                      variables, contactRole, paper, page, layout.margins, spoolPath);
  if (outcome != ServerFormOutcome::kPrinted)
    return outcome == ServerFormOutcome::kCancelled ? ServerPrintedForm::kCancelled : ServerPrintedForm::kNotPrinted;
  if (!ShowSpoolPreview(spoolPath, LayoutDocumentName(path)))
    LogMessage("[INFO] the form's preview spool document is %s", spoolPath.c_str());
  return ServerPrintedForm::kShown;
}

}  // namespace

bool IsLayoutSignedForUser() { return RecordPrivilegeCheck(kSigningPrivilege, false); }

std::unique_ptr<CXPrinter> MakeFormDevice(std::int32_t outputKind) {
  switch (outputKind) {
    case kFormOutputPreview:
      return std::make_unique<CXPreviewer>();
    case kFormOutputEmail: {
      // A PDF per recipient, mailed as it ends; one per record with separate e-mails.
      auto device = std::make_unique<CXPDFer>();
      device->perRecipient = true;
      device->separateEmailsPerRecord = gMailFormSeparateAddresses;
      return device;
    }
    case kFormOutputPDF:
      return std::make_unique<CXPDFer>();
    case kFormOutputSpool:
      return std::make_unique<CXMLSpooler>();
    case kFormOutputThumbnail:
      return std::make_unique<CThumbnailer>();
    default:
      return std::make_unique<CXPrinter>();
  }
}

void MailEachRecordToItsName(CFormPrinter& printer, CXPrinter& device, const std::string& subject) {
  auto* pdf = dynamic_cast<CXPDFer*>(&device);
  if (!pdf) return;
  pdf->separateEmailsPerRecord = true;
  pdf->subjectTemplate = subject;
  const std::int32_t role = gGlobal ? gGlobal->Long(kLongPreferredContactRole) : 0;
  printer.contactRoles = role ? role : std::int32_t(kFirstContactMask);
  printer.recipient = "null";
}

std::string LayoutDocumentName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) LogMessage("[ERROR] bad path: %s", path.c_str());
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1, 255);
  const std::size_t firstDot = name.find('.');
  if (firstDot != std::string::npos && firstDot + 11 >= name.size()) name.erase(name.rfind('.'));
  return name;
}

bool PrintLayoutFile(CFormPrinter& printer, const std::string& path, CSelection* selection, const std::string* message,
                     std::int32_t outputKind, bool askSettings, CXPrinter* device, std::string& errorText) {
  // A Form Group prints its members in turn.
  if (FormGroup group; outputKind != kFormOutputThumbnail && ReadFormGroupFile(path, group))
    return PrintFormGroup(printer, group, selection, message, outputKind, askSettings, device, errorText);
  printer.outputKind = outputKind;
  std::unique_ptr<CXPrinter> own;
  if (!device) {
    own = MakeFormDevice(outputKind);
    device = own.get();
  }
  device->AttachFormPrinter(&printer);
  FormLayout layout;
  if (!IsLayoutSignedForUser()) {
    errorText = "user not authorised to run this form";
    return false;
  }
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  std::string readError;
  if (!ReadFormLayout(*file, layout, false, readError)) {
    LogMessage("%s", readError.c_str());
    errorText = "could not read form";
    return false;
  }
  // A device the caller gave its own page keeps the caller's margins; any other prints on
  // the page set up for the layout (its printer, paper and orientation), where it has one.
  if (device->callerGeometry) {
    for (std::size_t i = 0; i < layout.margins.size(); ++i) layout.margins[i] = std::int16_t(device->margins[i]);
  } else if (PrintRecord record = LayoutPrintRecord(layout); !(record == PrintRecord{})) {
    if (record.printerName.empty()) record.printerName = device->printRecord.printerName;
    PreparePrinter(record, outputKind != kFormOutputThumbnail);  // a gone queue: the default one, the user told
    device->printRecord = record;
  }
  printer.device = device;
  // Invoices and statements of a server document may be printed by the server.
  if (outputKind != kFormOutputThumbnail && ServerPrintingApplies(layout.fileType, layout.runOnServer, selection)) {
    const ServerPrintedForm served = PrintOnServer(printer, layout, path, *selection, message, *device);
    if (served != ServerPrintedForm::kNotPrinted) return served == ServerPrintedForm::kShown;
  }
  const bool printed =
      printer.PrintForm(layout, path, selection, LayoutDocumentName(path), message, outputKind, askSettings);
  if (!printed && !printer.userCancelled)
    errorText = device->message.empty() ? "the form could not be printed" : device->message;
  // A preview's spool document goes to the preview window, when there is one.
  if (printed && outputKind == kFormOutputPreview && typeid(*device) == typeid(CXPreviewer)) {
    if (Owned<CSpoolFile> spool = static_cast<CXPreviewer*>(device)->TakeSpoolFile()) {
      const std::string spoolPath = spool->GetPath();
      spool.reset();
      if (!ShowSpoolPreview(spoolPath, LayoutDocumentName(path)))
        LogMessage("[INFO] the form's preview spool document is %s", spoolPath.c_str());
    }
  }
  // A thumbnail's page becomes the layout's picture.
  auto* thumbnailer = dynamic_cast<CThumbnailer*>(device);
  if (printed && thumbnailer && !thumbnailer->MakeThumbnail(*file)) {
    errorText = "the layout's thumbnail could not be made";
    return false;
  }
  return printed;
}
