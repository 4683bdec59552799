// Fuzz target of the settings form of a listed report: any bytes stored as a report file
// give a well-formed form or an "error" element, reading nothing outside the file. The
// bytes are the report file; the controls come from the same bytes split at a zero byte.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/list_command.h"
#include "storage/xml_writer.h"

namespace {

std::vector<ListedReportControl> sControls;

std::string ScratchPath() {
  const char* folder = std::getenv("TMPDIR");
  static const std::string path =
      std::string(folder ? folder : "/tmp") + "/list_command_fuzz_" + std::to_string(getpid()) + ".crep";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Controls from the tail: kind byte, then label, list text and value separated by tabs.
  sControls.clear();
  const std::size_t split = input.find('\0');
  if (split != std::string::npos && split + 1 < input.size()) {
    const std::string tail = input.substr(split + 1);
    ListedReportControl control;
    control.kind = std::int16_t(std::uint8_t(tail[0]) % 13);
    const std::size_t tab1 = tail.find('\t', 1);
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : tail.find('\t', tab1 + 1);
    control.label = tail.substr(1, tab1 == std::string::npos ? std::string::npos : tab1 - 1);
    if (tab1 != std::string::npos) control.items = tail.substr(tab1 + 1, tab2 == std::string::npos ? tab2 : tab2 - tab1 - 1);
    if (tab2 != std::string::npos) control.value = tail.substr(tab2 + 1);
    sControls.push_back(control);
  }
  SetReportControlsReader([](const std::string&, std::vector<ListedReportControl>& controls) -> OSErr {
    controls = sControls;
    return 0;
  });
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
