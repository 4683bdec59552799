/*
 * Turns the named entries of a host into one XML document in memory and can write that to disk.
 * ScriptsAsXML looks up each name and hands the entry to WriteEntry, which writes a script as text
 * and any other entry as hexadecimal with a checksum. ExportScriptsAsXML stores the result under a
 * temporary name and then renames it.
 */
#include "scriptwin/script_xml_export.h"

#include <cstdio>
#include <filesystem>

#include "foundation/checksum.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "storage/file_spec.h"
#include "storage/file_spec_io.h"
#include "storage/xml_writer.h"

namespace {

// With bit 31 clear the checksum stays non-negative when it is cast to std::int32_t for
// AddIntAttribute.
constexpr std::uint32_t kChecksumMask = 0x7FFFFFFF;

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  // The byte is read as unsigned so that 0xfe picks digits 15 and 14, giving "fe"; a negative char
  // would index outside the table.
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

void WriteEntry(XMLWriter& xml, const CNativeScript& entry) {
  // A tag's attributes are written last added first.
  xml.StartElement("install");
  if (entry.IsCode()) {
    Str255 enable;
    StringToPStr(entry.mLoaded ? "true" : "false", enable);
    xml.AddPStrAttribute("enable", enable);
    xml.AddPStrAttribute("name", entry.mName);
    const std::string text = ConvertLineEnds(entry.mSource);
    xml.WriteCDATA("script", text.data(), std::int32_t(text.size()));
  } else {
    // An entry without a definition gives no bytes, and so an empty form.
    const std::string bytes =
        entry.mDefinition ? std::string(*entry.mDefinition, std::size_t(GetHandleSize(entry.mDefinition))) : "";
    const std::uint32_t checksum =
        SignedAdler32(0, bytes.data(), std::uint32_t(bytes.size())) & kChecksumMask;
    xml.AddIntAttribute("checksum", std::int32_t(checksum));
    xml.AddPStrAttribute("name", entry.mName);
    const std::string hex = Hex(bytes);
    xml.WriteString("form", hex.c_str());
  }
  xml.EndElement("install");
}

}  // namespace

std::string ScriptsAsXML(NativeHelperScript& host, const std::vector<std::string>& names) {
  std::string out;
  XMLWriter xml(nullptr, true);
  xml.capture = &out;
  xml.StartElement("brantovale");
  for (const std::string& name : names) {
    Str255 key;
    StringToPStr(name, key);
    const CNativeScript* entry = host.FindScript(key);
    if (entry && !entry->mExternal) WriteEntry(xml, *entry);
  }
  xml.EndElement("brantovale");
  return out;
}

OSErr ExportScriptsAsXML(NativeHelperScript& host, const std::vector<std::string>& names, const std::string& path) {
  // The temporary name only adds a suffix, which keeps it in the target's folder and the rename
  // within one directory.
  const std::string saving = path + ".saving";
  CFileSpec spec;
  spec.SetPath(saving.c_str());
  if (const OSErr error = WriteStringToFile(ScriptsAsXML(host, names), spec); error != noErr) {
    std::remove(saving.c_str());
    return error;
  }
  std::error_code failed;
  std::filesystem::rename(saving, path, failed);
  if (!failed) return noErr;
  std::remove(saving.c_str());
  return -54;
}
