// Fuzz target of the whole-document dump reader: any bytes, fed in two pieces, either read
// or are refused with an error; the events keep their nesting (records only between
// BeginRecords and EndRecords, fields only inside a record) and their bounds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "documents/document_dump_reader.h"

namespace {

class CheckingSink : public MDumpSink {
 public:
  void GeneralItem(DumpGroup, std::int32_t position, const std::string& text) override {
    Check(position >= 0 && text.size() <= kDumpMaxText);
  }
  void PeriodValue(const std::string&, std::int32_t position, const std::string&) override { Check(position >= 0); }
  bool Blob(std::int32_t, std::int16_t, const std::vector<unsigned char>& data) override {
    Check(data.size() <= kDumpMaxText / 2);
    return true;
  }
  bool BeginRecords(std::int16_t table) override {
    Check(!inRecords && table >= 0);
    inRecords = true;
    return true;
  }
  void BeginRecord() override {
    Check(inRecords && !inRecord);
    inRecord = true;
  }
  void RecordField(const DumpFieldRef& field, const std::string&) override {
    Check(inRecord && (field.number >= 0 || !field.name.empty() || field.number == -1));
  }
  bool EndRecord() override {
    Check(inRecord);
    inRecord = false;
    return true;
  }
  bool EndRecords() override {
    Check(inRecords && !inRecord);
    inRecords = false;
    return true;
  }

 private:
  static void Check(bool condition) {
    if (!condition) std::abort();
  }
  bool inRecords = false;
  bool inRecord = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckingSink sink;
  CDocumentDumpReader reader(sink);
  const std::size_t half = size / 2;
  const char* bytes = reinterpret_cast<const char*>(data);
  if (reader.Feed(bytes, half, false)) reader.Feed(bytes + half, size - half, true);
  return 0;
}
