/*
 * Turns the persistent variables of a name table into a small script of declarations and brings
 * them back by compiling such a script into a table. Saving builds the whole text in memory first
 * and then hands it to an atomic file replacement; loading reads the file into a string and
 * compiles that. Both directions get their path from the same name check, and an empty path stops
 * either before a file is touched.
 */
#include "script/compiler/script_properties.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "script/compiler/compiler.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/text_literal.h"
#include "storage/data_file.h"
#include "storage/file_spec_io.h"

namespace {

// Bytes of a text put into one literal: escaped, a literal stays below the lexer's limit of
// 2,047 bytes a literal line.
constexpr std::size_t kLiteralChunk = 900;

// The text as literals joined by "+", each cut at a character boundary.
std::string QuotedText(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  // Runs at least once, so an empty text still gives one empty literal and its declaration keeps a
  // value. A text of 2,000 ASCII bytes gives literals of 900, 900 and 200 bytes, counted before
  // escaping.
  do {
    std::size_t count = std::min(kLiteralChunk, text.size() - at);
    if (at + count < text.size())
      count = UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data() + at), count);
    if (!out.empty()) out += " + ";
    out += QuotedTextLiteral(std::string_view(text).substr(at, count), '"');
    at += count;
  } while (at < text.size());
  return out;
}

}  // namespace

std::string ScriptPropertiesPath(const std::string& fileName) {
  if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos)
    return {};
  return ProgramDataFolder() + fileName;
}

std::string ScriptPropertiesText(const std::string& fileName, CNameTable& table) {
  const char* word = fileName == kGlobalPropertiesFile ? "persistent property " : "property ";
  std::string text;
  for (std::int32_t i = 1; i <= table.Count(); ++i) {
    CVariable* variable = table.IdentifierAt(i)->AsVariable();
    if (!variable || !variable->mPersistent || variable->mShared) continue;
    std::string value;
    switch (variable->mValue.kind) {
      case kValueText:
        variable->GetStringValue(value);
        value = QuotedText(value);
        break;
      case kValueNumber:
      case kValueDate: {
        // The description goes in without QuotedText, so that 12.5 compiles back as a number and
        // not as a text.
        Str255 described;
        variable->Describe(described);
        value = PStrToString(described);
        break;
      }
      default:
        // A value of another kind, such as an array, gets no line, so a later read finds nothing
        // for it.
        continue;
    }
    text += word + PStrToString(variable->mName) + " = " + value + "\n";
  }
  return text;
}

bool WriteScriptProperties(const char* fileName, CNameTable* table) {
  const std::string path = ScriptPropertiesPath(fileName);
  if (path.empty()) {
    LogMessage("[ERROR] not a properties file name: %s", fileName);
    return false;
  }
  const std::string text = ScriptPropertiesText(fileName, *table);
  const OSErr error = ReplaceFileAtomically(path.c_str(), 0600, [&text](int fd) -> OSErr {
    // One write may take fewer bytes than asked for, so each round goes on from the count done. An
    // empty text skips the loop and leaves an empty file.
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t written = write(fd, text.data() + done, text.size() - done);
      if (written < 0) return OSErr(ioErr);
      done += std::size_t(written);
    }
    return noErr;
  });
  if (error == noErr) return true;
  LogMessage("[ERROR] could not write %s (%d)", path.c_str(), int(error));
  return false;
}

void ReadScriptPropertiesText(const std::string& text, CNameTable* table) {
  if (text.empty()) return;
  Owned<CCompiler> compiler(new CCompiler);
  compiler->mDeclarationsOnly = true;
  CNameTable* parent = table->mParent;
  std::string error;
  // The error text is not used: declarations compiled before a bad line have already set their
  // variables.
  compiler->Compile(text, table, error);
  // The global properties table keeps the parent the compiler gives it; a script's own
  // table gets the one it had.
  if (parent) table->mParent = parent;
}

void ReadScriptProperties(const char* fileName, CNameTable* table) {
  const std::string path = ScriptPropertiesPath(fileName);
  if (path.empty()) return;
  ReadScriptPropertiesText(ReadFileToStringAtPath(path), table);
}
