/*
 * Walks the member names in order, turning each into a path and giving it to PrintLayoutFile.
 * Pauses, unknown names and nested groups are handled in the loop and print nothing themselves.
 * Three values carry over from member to member: whether one has printed, whether the next asks
 * for settings, and how many output files have been named.
 */
#include "forms/form_group_printing.h"

#include <filesystem>

#include "forms/form_group_file.h"
#include "forms/layout_printing.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "output/output_device.h"
#include "platform/ui_port.h"

namespace {

constexpr int kMissingFormMessage = 202;

void SetParam0(const std::string& text) {
  Str255 p0;
  StringToPStr(text, p0);
  ParamText(p0, nullptr, nullptr, nullptr);
}

// The pause before next: true to go on.
bool Paused(const std::string& next) {
  SysBeep();
  SetParam0(next);
  const std::string paper = next.empty() ? "the paper" : "the paper for \u201C" + next + "\u201D";
  const std::string detail = "Load " + paper + ", then click Continue.";
  return DoAlert("Print Run Paused", detail.c_str(), 1, nullptr, "Continue", "Stop", nullptr, 0) != 2;
}

// The file of member k (1-based) beside the first one's.
std::string MemberOutputFile(const std::string& first, std::size_t k) {
  // With no file name there is nothing to number, so empty stays empty. Otherwise "out/Pack.xml"
  // with k 2 gives "out/Pack-2.xml".
  if (first.empty() || k == 1) return first;
  const std::filesystem::path path(first);
  return (path.parent_path() / (path.stem().string() + "-" + std::to_string(k) + path.extension().string())).string();
}

}  // namespace

bool PrintFormGroup(CFormPrinter& printer, const FormGroup& group, CSelection* selection, const std::string* message,
                    std::int32_t outputKind, bool askSettings, CXPrinter* device, std::string& errorText) {
  const std::string firstFile = device ? device->outputFile : std::string();
  bool printed = false, ask = askSettings;
  std::size_t made = 0;
  for (std::size_t i = 0; i < group.members.size(); ++i) {
    const std::string& name = group.members[i];
    if (name == kGroupPauseMember) {
      const std::string next = i + 1 < group.members.size() ? group.members[i + 1] : std::string();
      if (!Paused(next)) {
        errorText.clear();
        return false;
      }
      ask = askSettings;
      continue;
    }
    const std::string path = FormGroupMemberPath(name);
    if (path.empty()) {
      SetParam0(name);
      ErrorAlert(2, kMissingFormMessage);
      continue;
    }
    if (IsFormGroupFile(path)) {
      LogMessage("[ERROR] the Form Group member %s is itself a Form Group", name.c_str());
      continue;
    }
    // Counts only members that reach printing, so one left out makes no gap: A, a missing form, B
    // gives the first file and "-2".
    if (device) device->outputFile = MemberOutputFile(firstFile, ++made);
    const bool done = PrintLayoutFile(printer, path, selection, message, outputKind, ask, device, errorText);
    if (!done) {
      if (device) device->outputFile = firstFile;
      return false;
    }
    printed = true;
    // Cleared only after a member has printed; one skipped right after a pause leaves the question
    // to the next.
    ask = false;
  }
  if (device) device->outputFile = firstFile;
  if (!printed && errorText.empty()) errorText = "the Form Group has no member to print";
  return printed;
}
