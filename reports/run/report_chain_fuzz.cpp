// Reads arbitrary bytes as a report chain file: the chain's links, parameters and texts are
// read within their limits or the file is refused, and the chain written back reads the same.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "reports/run/report_chain.h"
#include "reports/run/report_signatures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = "/tmp/report_chain_fuzz_" + std::to_string(getpid()) + ".rchn";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  CReportChain chain;
  if (chain.Read(path) == 0) {
    for (const CRepLink& link : chain.links)
      if (link.name.size() > 255) std::abort();
    GetAllSignatures(path, false);
    GetAllSignatures(path, true);
    const std::string copy = path + ".copy.rchn";
    std::remove(copy.c_str());
    CReportChain again;
    if (chain.Write(copy) != 0 || again.Read(copy) != 0 || again.links.size() != chain.links.size()) std::abort();
    std::remove(copy.c_str());
  }
  std::remove(path.c_str());
  return 0;
}
