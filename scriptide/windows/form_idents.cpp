/*
 * Gives a saved form its number and records it in the text files around the form.
 * RegisterSavedForm runs the steps in order: it finds the Headers folder, looks up or assigns the
 * id in the shared idents file, then adds the form to the scripts beside it and writes the form's
 * own header. The id comes first because the later steps all write it. The files on disk are the
 * only state, and a form already listed keeps its id and gets no second line.
 */
#include "scriptide/windows/form_idents.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "foundation/str_case.h"
#include "storage/destination_file.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty text, so a missing idents file simply has no names
// in it.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Append mode creates the file when it is absent, but not its folder.
bool AppendText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << text;
  return bool(out);
}

// The result is cut at 1023 bytes.
std::string Format(const char* format, auto... values) {
  char line[1024];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

// The first regular file of the folder with that extension, in name order.
fs::path FirstScript(const fs::path& folder, const std::string& extension) {
  // With an error code, a folder that cannot be listed gives no entries instead of throwing.
  std::error_code ec;
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec) && entry.path().extension() == extension) found.push_back(entry.path());
  // Directory order is unspecified, so sorting makes each save choose the same script.
  std::sort(found.begin(), found.end());
  return found.empty() ? fs::path() : found.front();
}

}  // namespace

std::int16_t FormIdentInText(const std::string& text, const std::string& name, bool& found) {
  found = false;
  std::set<int> used;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, 7, "#define") != 0) continue;
    // One byte longer than the widths 8 and 20 in the scan below, for the closing zero; the sizes
    // and widths must change together.
    char word[9] = {}, field[21] = {};
    int id = 0;
    // A define without a number after its name yields fewer than three values and is passed over.
    if (std::sscanf(line.c_str(), "%8s\t%20s\t%d", word, field, &id) != 3) continue;
    if (StrCaseEqual(field, name)) {
      found = true;
      // A name already listed keeps its number, even one below kFirstFormIdent.
      return std::int16_t(std::clamp(id, -32768, 32767));
    }
    if (id <= 32767) used.insert(id);
  }
  // Takes the lowest free number, so a gap left by a removed line is used again: with the first
  // two ids taken and the fourth too, the third is given.
  int id = kFirstFormIdent;
  while (used.count(id) && id < 32767) ++id;
  return std::int16_t(id);
}

std::string FindHeadersFolder(const std::string& formPath) {
  std::error_code ec;
  for (fs::path folder = fs::path(formPath).parent_path(); folder.string().size() >= 7; folder = folder.parent_path()) {
    // Only the outer folder has to exist; RegisterSavedForm creates Headers inside it.
    if (fs::is_directory(folder / "QD Resource Files", ec)) return (folder / "QD Resource Files" / "Headers").string();
    // The root is its own parent, so without this the walk could stay there for ever.
    if (folder == folder.parent_path()) break;
  }
  return {};
}

std::int16_t LookUpFormIdent(const std::string& name, const std::string& headersFolder) {
  const fs::path path = fs::path(headersFolder) / kFormIdentsFileName;
  bool found = false;
  const std::int16_t id = FormIdentInText(ReadText(path), name, found);
  // The new name is written at once, so the next lookup finds it and returns the same id.
  if (!found) AppendText(path, Format("#define\t%s\t%d\n", name.c_str(), int(id)));
  return id;
}

std::string ItemIdentsHeaderText(const DesignerHeader& header, const std::vector<CTemplate>& items, std::int16_t id) {
  const FormHeader& form = header.form;
  const char* name = form.name.c_str();
  std::string text = "/*****\n" + Format(" *\t%s.h\n", name) + " *\n *****/\n\n";
  text += Format("/* %s */\n\n", form.comments.c_str());
  text += "#pragma once\n\n/* Form resource id */\n\n";
  text += Format("#ifndef\t%s\n", name) + Format("#define\t%s\t%d\n", name, int(id)) + "#endif\n\n";
  // A title starting with @ names a base form whose items come first. With "@F_BASE", item 2 is
  // defined as (F_BASE_LASTITEM + 2) and F_BASE.h is included; otherwise item 2 is plain 2.
  const bool hasBase = !form.title.empty() && form.title[0] == '@';
  const std::string base = hasBase ? form.title.substr(1) : std::string();
  text += hasBase ? Format("#include \"%s.h\"\n", base.c_str())
                  : Format("#define %s_LASTITEM %d\n", name, int(items.size()));
  text += "\n/* item identifiers */\n\n";
  for (std::size_t n = 1; n <= items.size(); ++n) {
    const CTemplate& item = items[n - 1];
    // Items without an ID get no line but still use up a number, so the rest match their places in
    // the form.
    if (item.itemID.empty()) continue;
    text += hasBase ? Format("#define\t%s\t(%s_LASTITEM + %d)\t/* %s */\n", item.itemID.c_str(), base.c_str(), int(n),
                             item.comment.c_str())
                    : Format("#define\t%s\t%d\t/* %s */\n", item.itemID.c_str(), int(n), item.comment.c_str());
  }
  text += "\n/* radio button group identifiers */\n\n";
  std::vector<std::string> written;
  for (std::size_t n = 1; n <= items.size(); ++n) {
    const CTemplate& item = items[n - 1];
    if (item.kind != 5) continue;
    bool seen = false;
    for (const std::string& group : written) seen = seen || StrCaseEqual(group, item.groupID);
    if (seen) continue;
    written.push_back(item.groupID);
    // The number is that of the group's first radio button, the same one WriteFormFile stores in
    // res_id.
    text += Format("#define\t%s\t%d\n", item.groupID.c_str(), int(n));
  }
  return text;
}

bool WriteItemIdentsHeader(const std::string& headersFolder, const DesignerHeader& header,
                           const std::vector<CTemplate>& items, std::int16_t id) {
  const std::string& name = header.form.name;
  // The name becomes a file name, and a slash in it would lead to another folder.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return false;
  return WriteWholeDestination((fs::path(headersFolder) / (name + ".h")).string(), ItemIdentsHeaderText(header, items, id)) ==
         noErr;
}

bool RegisterFormInRezFile(const std::string& formPath, const std::string& name, std::int16_t id) {
  const fs::path script = FirstScript(fs::path(formPath).parent_path(), ".r");
  if (script.empty()) return false;
  // The quotes are part of the search, so F_GO is not taken as present because of "F_GOTO".
  if (ReadText(script).find("\"" + name + "\"") != std::string::npos) return true;
  const std::string file = fs::path(formPath).filename().string();
  return AppendText(script, Format("Read 'form' (%d, \"%s\") \"%s\";\n", int(id), name.c_str(), file.c_str()));
}

bool RegisterFormInRcFile(const std::string& formPath, std::int16_t id) {
  const fs::path script = FirstScript(fs::path(formPath).parent_path(), ".rc");
  if (script.empty()) return false;
  if (ReadText(script).find(std::to_string(id) + "\t") != std::string::npos) return true;
  const std::string file = fs::path(formPath).filename().string();
  return AppendText(script, Format("%d\tform\t\"%s\"\n", int(id), file.c_str()));
}

std::vector<RcFormLine> RcFormLines(const std::string& text) {
  std::vector<RcFormLine> result;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The text is split at line feeds, so a line ending in CR LF still carries its CR here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t tab = line.find("\tform\t\"");
    // Allows one to five characters before the tab, which also keeps the number small enough for
    // stoi below.
    if (tab == std::string::npos || tab == 0 || tab > 5 || line.back() != '"') continue;
    if (line.find_first_not_of("0123456789") != tab) continue;
    const int id = std::stoi(line.substr(0, tab));
    // Seven characters from the tab through the opening quote are skipped and the closing quote is
    // dropped. If one quote is both, the length wraps to the largest value and substr yields an
    // empty name, which the next check refuses.
    const std::string file = line.substr(tab + 7, line.size() - tab - 8);
    if (id < 1 || id > 32767 || file.empty() || file == "." || file == ".." ||
        file.find_first_of(std::string("/\"\0", 3)) != std::string::npos)
      continue;
    result.push_back({std::int16_t(id), file});
  }
  return result;
}

std::int16_t RegisterSavedForm(const std::string& formPath, const DesignerHeader& header,
                               const std::vector<CTemplate>& items) {
  const std::string headers = FindHeadersFolder(formPath);
  if (headers.empty()) return 0;
  std::error_code ec;
  // Must come before the lookup, which appends to a file in this folder and cannot create the
  // folder itself.
  fs::create_directories(headers, ec);
  const std::int16_t id = LookUpFormIdent(header.form.name, headers);
  RegisterFormInRezFile(formPath, header.form.name, id);
  RegisterFormInRcFile(formPath, id);
  WriteItemIdentsHeader(headers, header, items, id);
  // The id is returned whether or not the folder has a .r or .rc script to add the form to; 0
  // means that no headers folder was found and nothing was written.
  return id;
}
