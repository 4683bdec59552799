#include "output/pdf_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "foundation/name_utils.h"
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

bool CXPDFer::RunJob(bool, const std::string&) {
  mLeading = 0;
  SetupPage();
  mStopState = 0;
  if (outputFile.empty()) outputFile = MakePdfFileSpec(false, gOutputName);
  if (outputFile.empty()) {
    message = "No PDF file could be made";
    return false;
  }
  return WritePDF(outputFile);
}
