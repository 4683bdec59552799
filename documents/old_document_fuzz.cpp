// Fuzz target of the reader of older documents, the conversion's first phase: any bytes, as
// a 'BVD7' file or (the superblock's size code odd) a 'BVD6' one, are either written out
// as a dump that the
// dump reader reads whole or refused with an error; either way the process goes on and the
// old document's file system is let go. (The phase works on a copy of the old file, which
// a rebuild of its indexes changes.)
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "documents/document_dump_reader.h"
#include "documents/global.h"
#include "documents/old_document_conversion.h"
#include "export/xml/document_xml_dump.h"
#include "foundation/app_flags.h"
#include "foundation/process_state.h"
#include "records/schema_tables.h"
#include "selection/selection_engine.h"
#include "storage/temp_folder.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ResetProcessState();
  HeadlessFlag = true;
  InstallSelectionEngine();
  InstallCurrentSchema();
  SetDocumentDumpRoutine(&DumpOldDocumentForConversion);
  std::string path;
  const int fd = CreatePrivateTempFile("fuzzed", ".bvd", path);
  if (fd < 0) std::abort();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || close(fd) != 0) std::abort();
  const std::string dump = DumpOlderDocument(path, size > 13 && (data[13] & 1));
  unlink(path.c_str());
  if (gGlobal->StateCode() != kDocumentStateClosed) std::abort();  // the old file system was let go
  if (dump.empty()) return 0;
  MDumpSink sink;
  CDocumentDumpReader reader(sink);
  const std::string text = ReadFile(dump);
  unlink(dump.c_str());
  if (!reader.Feed(text.data(), text.size(), true)) std::abort();
  return 0;
}
