/*
 * Shrinks JPEG and PDF files in place by running jpegoptim or Ghostscript and waiting for the
 * program to end. A request passes a test of type and program presence, then one of length, and
 * goes on to the routine for its type; both routines start their program through the same polling
 * runner. jpegoptim rewrites the file itself, while Ghostscript writes a second file whose length
 * decides whether it replaces the first. The program paths and the remembered presence answers are
 * process-wide state without a lock, so calls belong on one thread.
 */
#include "documents/image_optimiser.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/external_process.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDefaultJpegOptimiser[] = "/usr/bin/jpegoptim";
constexpr char kDefaultGhostscript[] = "/usr/bin/gs";
// Ghostscript is killed after 300 ticks of the tick clock (milliseconds / 17).
constexpr int kGhostscriptLimitMs = 300 * 17;
constexpr int kPollMs = 50;
// The captured output that is kept (it is only logged).
constexpr std::size_t kMaxToolOutput = 64 * 1024;

std::string gJpegOptimiser = kDefaultJpegOptimiser;
std::string gGhostscript = kDefaultGhostscript;
// Whether each program's presence was asked, and the answer.
bool gJpegChecked = false;
bool gJpegPresent = false;
bool gGhostscriptChecked = false;
bool gGhostscriptPresent = false;
// Puts back the default paths and forgets the presence answers together, since an answer holds
// just for the path it was asked about.
const ProcessStateReset kResetImageTools([] {
  gJpegOptimiser = kDefaultJpegOptimiser;
  gGhostscript = kDefaultGhostscript;
  gJpegChecked = gJpegPresent = gGhostscriptChecked = gGhostscriptPresent = false;
});

constexpr FourCharCode kJpegType = MakeFourCharCode("JPEG");
constexpr FourCharCode kPdfType = MakeFourCharCode("PDF ");

// A killed run also has started set and leaves output empty, so killed has to be tested before the
// other two are interpreted.
struct ToolRun {
  bool started = false;
  bool killed = false;
  std::string output;  // standard output and error together
};

// Runs the program of arguments[0] with the arguments, standard input empty and its
// output captured, until it ends; with a limit (ms, 0 for none) it is killed at the limit.
ToolRun RunTool(const std::vector<std::string>& arguments, int limitMs) {
  ToolRun run;
  CExternalProcess process(arguments);
  const auto start = std::chrono::steady_clock::now();
  // Start is asked again after each 50 ms sleep until it returns true, and Result is read after
  // that. With limitMs 0 nothing bounds the wait.
  while (!process.Start()) {
    if (limitMs > 0 && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(limitMs)) {
      // When Kill returns false the loop keeps polling, so the run can still end through Result
      // with its output.
      run.killed = process.Kill();
      if (run.killed) {
        run.started = true;
        return run;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  const ProcessOutput result = process.Result();
  run.started = result.started;
  run.output = result.output.substr(0, kMaxToolOutput);
  return run;
}

// An error counts as length 0: a missing input then falls below the smallest length and is
// skipped, and an unreadable result cannot replace a document.
std::uint64_t FileLength(const std::string& path) {
  std::error_code error;
  const std::uintmax_t length = fs::file_size(path, error);
  return error ? 0 : std::uint64_t(length);
}

bool IsExecutable(const std::string& path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

// A path as an operand that no program reads as an option.
std::string Operand(const std::string& path) { return path.empty() || path[0] == '/' ? path : "./" + path; }

// Ghostscript reads '%' in an output file name as a page-number format.
std::string OutputFileName(const std::string& path) {
  // "a%.pdf-opt.pdf" becomes "a%%.pdf-opt.pdf"; Ghostscript turns the pair back into one '%',
  // which gives the name that OptimisePdf looks for afterwards.
  std::string escaped;
  for (char c : path) escaped += c == '%' ? std::string("%%") : std::string(1, c);
  return escaped;
}

void OptimiseJpeg(const std::string& path) {
  // jpegoptim rewrites the file itself; its report is not used.
  RunTool({gJpegOptimiser, "--max=50", "--threshold=50", "--", path}, 0);
}

void OptimisePdf(const std::string& path) {
  const std::string optimised = path + "-opt.pdf";
  std::error_code ignored;
  // A result left by an earlier run would otherwise pass the existence test below and could
  // replace the document although this run wrote nothing.
  fs::remove(optimised, ignored);
  ToolRun run = RunTool({gGhostscript, "-dSAFER", "-sDEVICE=pdfwrite", "-dCompatibilityLevel=1.4",
                         "-dDownsampleColorImages=true", "-dDownsampleGrayImages=true",
                         "-dDownsampleMonoImages=true", "-dColorImageResolution=133", "-dGrayImageResolution=144",
                         "-dMonoImageResolution=144", "-dNOPAUSE", "-dBATCH", "-dQUIET",
                         "-sOutputFile=" + OutputFileName(optimised), Operand(path)},
                        kGhostscriptLimitMs);
  if (run.killed) {
    LogMessage("Killing hung ghostscript process for %s", path.c_str());
    run.output = "timed out - killed";
  } else if (!run.started) {
    // Like the text for a kill, this is longer than two characters, so both cases take the failure
    // branch below.
    run.output = "could not start " + gGhostscript;
  }
  // One or two characters, such as a lone line end, still count as silence.
  if (run.output.size() > 2) {
    LogMessage("[ERROR] Error optimising PDF: %s", run.output.c_str());
    fs::remove(optimised, ignored);
    return;
  }
  if (!fs::exists(optimised, ignored)) {
    LogMessage("[ERROR] no output optimising PDF: %s", path.c_str());
    return;
  }
  const std::uint64_t newLength = FileLength(optimised);
  const std::uint64_t oldLength = FileLength(path);
  // With an old length of 300000, a result of 200000 gives 266000 and replaces the file, while
  // 230000 gives 305900 and does not. The test for 0 is needed because an empty result would pass
  // the ratio.
  if (newLength > 0 && double(oldLength) > 1.33 * double(newLength)) {
    LogMessage("optimised PDF %s smaller %lld < %lld", path.c_str(), static_cast<long long>(newLength),
               static_cast<long long>(oldLength));
    // One rename: the old file stays whole until the new one has its name.
    if (std::rename(optimised.c_str(), path.c_str()) != 0) {
      LogMessage("[ERROR] could not replace %s", path.c_str());
      fs::remove(optimised, ignored);
    }
    return;
  }
  LogMessage("optimised PDF %s not at least 33%% smaller %lld vs %lld", path.c_str(),
             static_cast<long long>(newLength), static_cast<long long>(oldLength));
  fs::remove(optimised, ignored);
}

}  // namespace

std::string JpegOptimiserPath() { return gJpegOptimiser; }
std::string GhostscriptPath() { return gGhostscript; }

void SetImageToolPaths(const std::string& jpegoptim, const std::string& ghostscript) {
  gJpegOptimiser = jpegoptim;
  gGhostscript = ghostscript;
  // Clearing the checked flags is enough: the old answers are not read again until the new paths
  // have been asked about.
  gJpegChecked = gGhostscriptChecked = false;
}

bool HaveJpegOptimiser() { return IsExecutable(gJpegOptimiser); }
bool HaveGhostscript() { return IsExecutable(gGhostscript); }

bool CanOptimiseImageType(FourCharCode fileType) {
  if (fileType == kJpegType) {
    // A program installed or removed after this first question goes unnoticed until the paths are
    // set again or the state is reset.
    if (!gJpegChecked) gJpegPresent = HaveJpegOptimiser();
    gJpegChecked = true;
    return gJpegPresent;
  }
  if (fileType == kPdfType) {
    if (!gGhostscriptChecked) gGhostscriptPresent = HaveGhostscript();
    gGhostscriptChecked = true;
    return gGhostscriptPresent;
  }
  return false;
}

void OptimiseImageFile(const std::string& path, FourCharCode fileType) {
  // A file of 20479 bytes is left alone and one of 20480 is tried. The type test comes first, so
  // other types cost no file access.
  if (!CanOptimiseImageType(fileType) || FileLength(path) < kSmallestOptimisedImage) return;
  if (fileType == kJpegType) OptimiseJpeg(path);
  if (fileType == kPdfType) OptimisePdf(path);
}

bool OptimiseImagesCallback(void*, CFileSpec* entry, int, bool isFolder) {
  if (isFolder) return false;
  const FourCharCode type = entry->GetFileType();
  if (type == kJpegType || type == kPdfType) OptimiseImageFile(entry->path, type);
  return false;
}
