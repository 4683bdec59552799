#include "output/pdf_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "foundation/log.h"
#include "foundation/name_utils.h"
#include "output/mail_sending.h"
#include "output/spool_file.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "storage/temp_folder.h"

std::string gOutputName = "ReadMe";

namespace {

int gPdfNameCounter = 0;  // never reset within a run: names stay distinct across jobs

const ProcessStateReset kResetPdfNames([] {
  gOutputName = "ReadMe";
  gPdfNameCounter = 0;
});

}  // namespace

std::string MakePdfFileSpec(bool postScript, const std::string& name) {
  const std::string folder = PrivateTempFolder();
  if (folder.empty()) return "";
  const char* extension = postScript ? ".ps" : ".pdf";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string text = attempt == 0 ? name + ".pdf"
                                    : name + " (" + std::to_string(++gPdfNameCounter) + ")" + extension;
    Str255 safe;
    StringToPStr(text, safe);
    if (SanitiseFileName(safe) == 0) continue;
    const std::string path = folder + PStrToString(safe);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    if (errno != EEXIST) return "";
  }
  return "";
}

void CXPDFer::BeginPage() {
  mFontScale = 0.75f;
  BeginCanvasPage();
  mPageOpen = true;
}

void CXPDFer::EndPage() {
  if (!mPageOpen) return;
  if (SpoolWriter()) EndCanvasPage();
  mPageOpen = false;
}

bool CXPDFer::RunJob(bool, const std::string& title) {
  mLeading = 0;
  SetupPage();
  mStopState = 0;
  messagesSent = 0;
  if (perRecipient) {
    pagesOutput = 0;
    if (!separateEmailsPerRecord) {
      gOutputName = title.empty() ? gOutputName : title;
      BeginRecipientPDF();
    }
    PrintPages(1, 9999);
    if (mPageOpen) EndPage();
    if (mRecipientOpen || !separateEmailsPerRecord) EndRecipientPDF();
    return !aborted;
  }
  const bool made = outputFile.empty();
  if (made) outputFile = MakePdfFileSpec(false, gOutputName);
  if (outputFile.empty()) {
    message = "No PDF file could be made";
    return false;
  }
  return WritePDF(outputFile, made);
}

void CXPDFer::BeforeCell() {
  if (!perRecipient || !separateEmailsPerRecord || mRecipientOpen) return;
  gOutputName = mFormPrinter->GetTitle();
  BeginRecipientPDF();
  mRecipientOpen = true;
}

void CXPDFer::AfterCell(bool recordComplete) {
  if (!perRecipient || !separateEmailsPerRecord || !recordComplete) return;
  if (mPageOpen) EndPage();
  EndRecipientPDF();
}

void CXPDFer::BeginRecipientPDF() {
  const std::string& recipient = mFormPrinter ? mFormPrinter->recipient : std::string();
  if (recipient == "null" || recipient.empty()) return;
  mRecipient = recipient;
  mPagesAtStart = pagesOutput;
  outputFile = MakePdfFileSpec(false, gOutputName);
  if (outputFile.empty() || !BeginPDFDocument(paper, printable, float(printScale / 100.0), outputFile)) {
    LogMessage("[ERROR] no PDF could be made for %s", mRecipient.c_str());
    if (!outputFile.empty()) std::remove(outputFile.c_str());
    outputFile.clear();
    mRecipient.clear();
  }
}

void CXPDFer::EndRecipientPDF() {
  mRecipientOpen = false;
  if (mRecipient.empty()) return;
  const bool written = EndCanvasOutput();
  const bool pages = pagesOutput > mPagesAtStart;
  if (!written || !pages) {
    if (!written) LogMessage("[ERROR] the PDF for %s could not be generated", mRecipient.c_str());
    std::remove(outputFile.c_str());
    outputFile.clear();
  } else {
    const std::string text = ExpandTemplateText(textBody, nullptr, false);
    const std::string html = ExpandTemplateText(htmlBody, nullptr, true);
    const MailOutcome outcome = SendMail({mRecipient, outputFile, ExpandTemplateText(subjectTemplate, nullptr, false),
                                          "", text, html});
    KeepMailedFile(outputFile);
    outputFile.clear();
    if (outcome == MailOutcome::kSent) ++messagesSent;
    if (outcome == MailOutcome::kStopped) aborted = true;
  }
  mRecipient.clear();
}
