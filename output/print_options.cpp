// Print options: the 'POpt' codec and the resources stored beside it.
#include "output/print_options.h"

#include <algorithm>

#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/byte_order.h"
#include "foundation/failure.h"
#include "foundation/process_state.h"
#include "output/printer_chooser.h"
#include "storage/x_data_file.h"

CPrintOptions gInvoicePrintOptions;
CPrintOptions gLabelPrintOptions;
CPrintOptions gReportFormPrintOptions;
CPrintOptions gStatementPrintOptions;

namespace {

const ProcessStateReset kResetPrintOptions([] {
  gInvoicePrintOptions = CPrintOptions();
  gLabelPrintOptions = CPrintOptions();
  gReportFormPrintOptions = CPrintOptions();
  gStatementPrintOptions = CPrintOptions();
});

constexpr FourCharCode kOptionsType = MakeFourCharCode("POpt");
constexpr FourCharCode kPrinterNameType = MakeFourCharCode("PNAM");
constexpr FourCharCode kPrinterSettingsType = MakeFourCharCode("PREC");
constexpr FourCharCode kLandscapeType = MakeFourCharCode("Land");
constexpr FourCharCode kMarginsType = MakeFourCharCode("MARG");
constexpr FourCharCode kScaleType = MakeFourCharCode("SCAL");
constexpr FourCharCode kSubjectType = MakeFourCharCode("Subj");
constexpr FourCharCode kTemplateType = MakeFourCharCode("Tmpl");
constexpr std::size_t kTemplateNameLimit = 63;

// Reads big-endian items one after another; an item past the end reads as 0.
class ItemReader {
 public:
  explicit ItemReader(const std::string& bytes) : mBytes(bytes) {}
  std::uint32_t Read(std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i, ++mAt) {
      value = (value << 8) | (mAt < mBytes.size() ? static_cast<unsigned char>(mBytes[mAt]) : 0u);
    }
    return value;
  }
  std::string ReadPString() {
    const std::size_t n = Read(1);
    const std::size_t available = mAt < mBytes.size() ? std::min(n, mBytes.size() - mAt) : 0;
    std::string text = mBytes.substr(std::min(mAt, mBytes.size()), available);
    mAt += n;
    return text;
  }

 private:
  const std::string& mBytes;
  std::size_t mAt = 0;
};

void AppendBig(std::string& out, std::uint32_t value, std::size_t width) {
  for (std::size_t i = width; i-- > 0;) out += char((value >> (8 * i)) & 0xFF);
}

void AppendPString(std::string& out, const std::string& text, std::size_t limit) {
  const std::size_t n = std::min(text.size(), limit);
  out += char(n);
  out.append(text, 0, n);
}

std::string PStringResource(CXDataFile* file, FourCharCode type, std::int16_t id) {
  Str255 value;
  file->GetPStringResource(type, id, value);
  return std::string(reinterpret_cast<const char*>(value + 1), value[0]);
}

void PutPString(CXDataFile* file, FourCharCode type, std::int16_t id, const std::string& text, std::size_t limit) {
  Str255 value;
  value[0] = std::uint8_t(std::min(text.size(), limit));
  std::copy_n(text.data(), value[0], value + 1);
  file->PutPStringResource(type, id, value);
}

}  // namespace

bool HasStoredPrintOptions(CXDataFile* file, std::int16_t id) {
  return file && file->GetResourceData(kOptionsType, id) != nullptr;
}

void CPrintOptions::Dispose() { BV_FAIL("not dynamically allocated"); }

CObject* CPrintOptions::Clone() { return new CPrintOptions(*this); }

std::string CPrintOptions::EncodeOptions() const {
  std::string out;
  AppendBig(out, std::uint16_t(destination), 2);
  AppendBig(out, std::uint32_t(listFlags), 4);
  AppendBig(out, showTitle, 1);
  AppendBig(out, showDate, 1);
  AppendBig(out, showPageNumbers, 1);
  AppendPString(out, title, 255);
  AppendBig(out, std::uint16_t(stripeMode), 2);
  for (std::uint16_t c : stripeColour) AppendBig(out, c, 2);
  AppendBig(out, marginWindowMode, 2);
  return out;
}

void CPrintOptions::DecodeOptions(const std::string& bytes) {
  ItemReader in(bytes);
  destination = std::int16_t(in.Read(2));
  listFlags = std::int32_t(in.Read(4));
  showTitle = in.Read(1) != 0;
  showDate = in.Read(1) != 0;
  showPageNumbers = in.Read(1) != 0;
  title = in.ReadPString();
  stripeMode = std::int16_t(in.Read(2));
  for (std::uint16_t& c : stripeColour) c = std::uint16_t(in.Read(2));
  if (stripeColour == std::array<std::uint16_t, 3>{0, 0, 0}) stripeColour = {0xFFFF, 0xEEEE, 0x8000};
  marginWindowMode = std::uint8_t(in.Read(2) & 0xFF);
}

void CPrintOptions::Load(CXDataFile* file, std::int16_t id) {
  if (!file) return;
  noPrinter = false;
  if (file->GetResourceData(kOptionsType, id)) {
    DecodeOptions(file->GetStringResource(kOptionsType, id));
  } else {
    destination = kDestinationPreview;
    listFlags = 0;
    title.clear();
    showTitle = showDate = showPageNumbers = true;
  }
  printRecord = PrintRecord{};
  printRecord.printerName = PStringResource(file, kPrinterNameType, id);
  printRecord.settings = file->GetStringResource(kPrinterSettingsType, id);
  printRecord.landscape = file->GetByteResource(kLandscapeType, id) != 0;
  const std::string stored = file->GetStringResource(kMarginsType, id);
  ItemReader marginReader(stored);
  for (std::int32_t& m : margins) m = stored.size() >= 8 ? std::int16_t(marginReader.Read(2)) : 54;
  const std::int16_t scale = file->GetShortResource(kScaleType, id, 100);
  printScale = scale >= 25 && scale <= 400 ? scale : 100;
  mailSubject = PStringResource(file, kSubjectType, id);
  mailTemplate = PStringResource(file, kTemplateType, id).substr(0, kTemplateNameLimit);
  savedTitle = title;
  // The document's switch to ignore stored printers: printing starts from the default one.
  if (gGlobal && BooleanPreference("dPtr")) {
    printRecord.printerName.clear();
    printRecord.settings.clear();
  }
  // A stored queue that has gone gives way to the default printer (the user is told once);
  // the program's own PDF printer is always there, so a printer can always be used.
  PreparePrinter(printRecord);
}

void CPrintOptions::Save(CXDataFile* file, std::int16_t id) {
  if (!file) return;
  if (titleOverridden) title = savedTitle;
  file->PutStringResource(kOptionsType, id, EncodeOptions());
  PutPString(file, kPrinterNameType, id, printRecord.printerName, 255);
  file->PutStringResource(kPrinterSettingsType, id, printRecord.settings);
  file->PutByteResource(kLandscapeType, id, printRecord.landscape);
  std::string stored;
  for (std::int32_t m : margins) AppendBig(stored, std::uint16_t(std::int16_t(m)), 2);
  file->PutStringResource(kMarginsType, id, stored);
  file->PutShortResource(kScaleType, id, printScale);
  PutPString(file, kSubjectType, id, mailSubject, 255);
  PutPString(file, kTemplateType, id, mailTemplate, kTemplateNameLimit);
}
