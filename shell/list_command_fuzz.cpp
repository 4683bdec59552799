// Fuzz target of the settings form of a listed report: any bytes stored as a report file
// give a well-formed form or an "error" element, reading nothing outside the file. The
// custom controls come from the same bytes, as the report writer reads them.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/list_command.h"
#include "storage/xml_writer.h"

namespace {

std::string ScratchPath() {
  const char* folder = std::getenv("TMPDIR");
  static const std::string path =
      std::string(folder ? folder : "/tmp") + "/list_command_fuzz_" + std::to_string(getpid()) + ".crep";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (std::FILE* file = std::fopen(ScratchPath().c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  std::string xml;
  XMLWriter writer(nullptr, true, true, true);
  writer.capture = &xml;
  writer.depth = 1;
  WriteReportSettingsForm(writer, ScratchPath());
  std::remove(ScratchPath().c_str());
  return 0;
}
