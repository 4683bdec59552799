/*
 * Turns FORM resources into editable files and editable files back into resources.
 * ExportProgramLayout parses one resource, writes it out as a file and notes its name and id in
 * the idents header. InstallProgramLayouts goes the other way, reading the script, parsing each
 * file it lists and registering the result under the line's id. Both work in the folder that
 * ProgramLayoutsFolder prepares, and both pass the layout through ReadFormFile and WriteFormFile
 * instead of copying raw bytes.
 */
#include "ui/designer/program_layouts.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "platform/embedded_resources.h"
#include "platform/window/resources.h"
#include "scriptide/windows/form_file.h"
#include "scriptide/windows/form_idents.h"
#include "ui/framework/toolkit_books.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kScriptName = "layouts.rc";

// A file that can't be opened reads as empty, so a missing idents header knows no names and a
// missing script lists nothing.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A name fit for a file: letters, digits, '_' and '-' kept, anything else made '_'.
std::string FileNameOf(const std::string& name, std::int16_t id) {
  std::string file;
  // The cast matters: isalnum is undefined for the negative values a plain char may hold. "Log In
  // (2)" becomes "Log_In__2_".
  for (char c : name) file += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? c : '_';
  return (file.empty() ? "FORM_" + std::to_string(id) : file) + ".form";
}

}  // namespace

std::string ProgramLayoutsFolder() {
  const fs::path folder = fs::path(ProgramDataFolder()) / "Window Layouts";
  std::error_code ec;
  fs::create_directories(folder / "QD Resource Files" / "Headers", ec);
  // Opening the stream truncates, hence the test first: a script that already lists layouts must
  // keep its lines.
  if (!fs::exists(folder / kScriptName, ec)) std::ofstream(folder / kScriptName, std::ios::binary);
  return folder.string() + "/";
}

std::vector<std::string> ProgramLayoutRows() {
  std::vector<std::string> rows;
  for (HRSRC resource : EmbeddedResourcesOfType("FORM")) {
    if (resource->id == kNoResourceId) continue;
    FormFile file;
    std::string error;
    if (!ReadFormFile(std::string(reinterpret_cast<const char*>(resource->data), resource->size), file, error)) continue;
    rows.push_back(std::to_string(resource->id) + "\t" + file.header.form.name + "\t" + file.header.form.title + "\n");
  }
  // stoi stops at the tab, so rows sort by number: 900 comes before 3003, which a plain text sort
  // would reverse.
  std::sort(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
  return rows;
}

std::string ExportProgramLayout(std::int16_t id) {
  const std::string_view bytes = WindowResource("FORM", id);
  FormFile file;
  std::string error;
  if (bytes.empty() || !ReadFormFile(std::string(bytes), file, error)) return {};
  const fs::path folder = ProgramLayoutsFolder();
  const fs::path path = folder / FileNameOf(file.header.form.name, id);
  std::error_code ec;
  if (fs::exists(path, ec)) return path.string();
  // A nameless layout 3003 takes the name "FORM_3003" from its file, since the define below needs
  // one and InstallProgramLayouts passes over layouts without a name.
  if (file.header.form.name.empty()) file.header.form.name = path.stem().string();
  // The layout keeps its window's id when saved.
  const fs::path idents = folder / "QD Resource Files" / "Headers" / kFormIdentsFileName;
  bool known = false;
  FormIdentInText(ReadBytes(idents), file.header.form.name, known);
  if (!known) std::ofstream(idents, std::ios::binary | std::ios::app) << "#define\t" << file.header.form.name << "\t" << id << "\n";
  std::string refusal;
  if (!ToolkitBooks().WriteDestinationFile(path.string(), WriteFormFile(file.header, file.items), refusal)) return {};
  return path.string();
}

int InstallProgramLayouts() {
  // A deque leaves its elements where they are when it grows. In a vector, growth would move the
  // strings and could leave registered pointers dangling. A later call adds new strings and frees
  // none of the earlier ones.
  static std::deque<std::string> kept;  // the registry keeps pointers for the whole run
  const fs::path folder = ProgramLayoutsFolder();
  int installed = 0;
  for (const RcFormLine& line : RcFormLines(ReadBytes(folder / kScriptName))) {
    FormFile file;
    std::string error;
    if (!ReadFormFile(ReadBytes(folder / line.file), file, error) || file.legacy || file.header.form.name.empty()) {
      LogMessage("[ERROR] window layout %s not used: %s", line.file.c_str(), error.empty() ? "no header" : error.c_str());
      continue;
    }
    kept.push_back(WriteFormFile(file.header, file.items));
    RegisterEmbeddedResource("FORM", line.id, kept.back().data(), kept.back().size());
    ++installed;
  }
  return installed;
}
