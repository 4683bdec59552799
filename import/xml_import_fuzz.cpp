// Fuzz target of the XML import: any bytes imported as an XML file (records, a
// whole-document dump, scripts to install) into a new document. Whatever the text, the
// import ends without a crash, a false answer that counted no error is a fault, and so is
// any script or form installed: no signer is trusted here.
#include <cstdint>
#include <cstdlib>

#include "foundation/memory.h"
#include "import/fuzz_document_util.h"
#include "import/xml_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static import_fuzz::CFuzzDocument document("xmlfuzz");
  CMemTextFile* source = new CMemTextFile;
  Handle copy = nullptr;
  PtrToHand(data, &copy, std::int32_t(size));
  source->SetHandle(copy);
  ImportResult result;
  const bool read = ImportXMLFile(*source, result);
  source->Dispose();
  if ((!read && result.errors == 0) || result.installed != 0) std::abort();
  return 0;
}
