/*
 * Collects a host's scripts and window definitions and writes them either as one file or as a
 * folder of separate files with a manifest. Both exports write under a temporary name beside the
 * destination and rename the result into place at the end. In the folder export the item files
 * come first, since their lines make up the manifest text, and with a key the manifest is signed
 * over those lines. Errors come back as OSErr, and the first one stops the remaining writing
 * steps.
 */
#include "scriptide/packages/script_exporter.h"

#include <cerrno>
#include <filesystem>
#include <random>

#include "foundation/exceptions.h"
#include "foundation/pstring.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "scriptide/packages/code_signature.h"
#include "scriptide/packages/package_manifest.h"
#include "scriptide/windows/resource_list_bytes.h"
#include "scriptide/windows/window_definition.h"
#include "storage/destination_file.h"

namespace fs = std::filesystem;

namespace {

// The whole file in its path's place (a link or device there is refused and left as it is).
OSErr WriteFileBytes(const fs::path& path, const std::string& bytes) { return WriteWholeDestination(path.string(), bytes); }

bool IsFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

// A new empty folder beside target.
fs::path NewSiblingFolder(const fs::path& target, std::error_code& error) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path candidate = target;
    candidate += ".writing-" + std::to_string(random());
    // create_directory returns false without an error when a folder of that name already exists;
    // only then does the loop draw another number. A real error ends it at once.
    if (fs::create_directory(candidate, error)) return candidate;
    if (error) return {};
  }
  error = std::make_error_code(std::errc::file_exists);
  return {};
}

// Writes the package's files into folder; the manifest text (lines only) into manifest.
OSErr WriteFolderItems(const PackageContents& contents, const fs::path& folder, const std::string& identity,
                       EVP_PKEY* key, std::string& manifest) {
  // Appends one manifest line, such as "Tools.rororudu disabled", followed by a blank and the
  // signature when there is a key. The manifest grows only after signing succeeded, so a failed
  // signature leaves no line behind.
  auto signedLine = [&](std::string line, const std::string& text) -> OSErr {
    if (key) {
      const std::string signature = MakeSignatureText(text, identity, key);
      if (signature.empty()) return kExportSigningFailed;
      line += " " + signature;
    }
    manifest += line + "\n";
    return noErr;
  };
  for (const PackageForm& form : contents.forms) {
    const std::string file = WindowFileName(form.name);
    // The manifest reader ends a file name at the first blank, so "My Form" would come back as
    // "My"; such names are refused.
    if (!IsFileName(form.name) || form.name.find(' ') != std::string::npos) return kExportBadName;
    std::string json;
    try {
      json = FormDefinitionToJSON(form.definition);
    } catch (const Exception&) {
      return kExportBadName;
    }
    if (const OSErr error = WriteFileBytes(folder / file, json); error != noErr) return error;
    if (const OSErr error = signedLine(file, json); error != noErr) return error;
  }
  for (const PackageScript& script : contents.scripts) {
    const std::string file = ScriptFileName(script.name);
    if (!IsFileName(file) || script.name.find(' ') != std::string::npos) return kExportBadName;
    // The line ends are converted before writing and signing, because the loader verifies the
    // signature against the bytes it reads from the file.
    const std::string text = ConvertLineEnds(script.text);
    if (const OSErr error = WriteFileBytes(folder / file, text); error != noErr) return error;
    if (const OSErr error = signedLine(script.Active() ? file : file + " disabled", text); error != noErr) return error;
  }
  return noErr;
}

// Puts the finished folder written in place of target.
OSErr ReplaceFolder(const fs::path& written, const fs::path& target) {
  std::error_code error;
  fs::path old;
  if (fs::exists(target, error)) {
    old = target;
    old += ".old";
    fs::remove_all(old, error);
    // A rename cannot replace a folder that still holds files, so the old one steps aside first.
    // If this fails, target is still in its place.
    fs::rename(target, old, error);
    if (error) return OSErr(-error.value());
  }
  fs::rename(written, target, error);
  if (error) {
    // Puts the old folder back. This reuses error, so the failure of the first rename is reported
    // as a plain EIO.
    if (!old.empty()) fs::rename(old, target, error);
    return OSErr(-EIO);
  }
  if (!old.empty()) fs::remove_all(old, error);
  return noErr;
}

}  // namespace

PackageContents HostContents(NativeHelperScript* host, bool withExternal) {
  PackageContents contents;
  for (CNativeScript* item : host->mScripts) {
    if (item->mExternal && !withExternal) continue;
    const std::string name = PStrToString(item->mName);
    if (item->mForm) {
      contents.forms.push_back(PackageForm{name, BytesOfHandle(item->mDefinition)});
    } else {
      contents.scripts.push_back(PackageScript{name, std::uint16_t(item->mEnable ? 1 : 0), item->mSource});
    }
  }
  return contents;
}

OSErr ExportPackageFolder(NativeHelperScript* host, const std::string& folder, const std::string& identity,
                          EVP_PKEY* key) {
  fs::path target = fs::path(folder).lexically_normal();
  // Without this, the suffix of the temporary name would land behind the slash and the new folder
  // would be created inside target.
  if (!target.has_filename()) target = target.parent_path();  // "Tools.bvpkgd/" names Tools.bvpkgd
  std::error_code error;
  const fs::path written = NewSiblingFolder(target, error);
  if (written.empty()) return OSErr(-(error.value() ? error.value() : EIO));
  std::string lines;
  OSErr result = WriteFolderItems(HostContents(host, true), written, identity, key, lines);
  std::string manifest = lines;
  if (result == noErr && key) {
    const std::string signature = MakeSignatureText(lines, identity, key);
    if (signature.empty()) result = kExportSigningFailed;
    manifest = "manifest:" + signature + "\n" + lines;
  }
  if (result == noErr) result = WriteFileBytes(written / kManifestName, manifest);
  if (result == noErr) result = ReplaceFolder(written, target);
  if (result != noErr) fs::remove_all(written, error);
  return result;
}

OSErr ExportPackageFile(NativeHelperScript* host, const std::string& path, FourCharCode type,
                        const std::string& identity, EVP_PKEY* key, std::int16_t version) {
  const std::string bytes = WritePackageFile(HostContents(host, false), type, identity, key, version);
  // A signing failure is found before any file is touched, so an existing one at path stays as it
  // is.
  if (bytes.empty()) return kExportSigningFailed;
  const fs::path target(path);
  fs::path temporary = target;
  temporary += ".writing";
  if (const OSErr error = WriteFileBytes(temporary, bytes); error != noErr) return error;
  std::error_code error;
  fs::rename(temporary, target, error);
  return error ? OSErr(-error.value()) : noErr;
}
