// Fuzz target of the package readers (bytes from outside the program): blob and package
// files, the window definitions inside them and package manifests are read without
// reading outside their bytes; what a package file yields writes back into a file that
// reads the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scriptide/packages/package_file.h"
#include "scriptide/packages/package_manifest.h"
#include "scriptide/windows/window_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (FourCharCode type : {kBlobFileType, kPackageFileType}) {
    PackageFile file;
    if (ReadPackageFile(bytes, type, file) != noErr) continue;
    for (const PackageForm& form : file.contents.forms) (void)ReadFormDefinition(form.definition);
    PackageFile again;
    const std::string written = WritePackageFile(file.contents, type, "", nullptr, 2);
    if (ReadPackageFile(written, type, again) != noErr) std::abort();
    if (again.contents.scripts.size() != file.contents.scripts.size() ||
        again.contents.forms.size() != file.contents.forms.size())
      std::abort();
    for (std::size_t i = 0; i < file.contents.scripts.size(); ++i)
      if (again.contents.scripts[i].text != file.contents.scripts[i].text) std::abort();
  }
  (void)ReadFormDefinition(WindowDefinitionFromText(bytes));
  (void)ReadManifestLines(bytes);
  (void)SplitManifest(bytes);
  return 0;
}
