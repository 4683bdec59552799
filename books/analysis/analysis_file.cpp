/*
 * Turns an AnalysisSettings into the typed resources of a CBlobList and back, and carries that
 * list in a byte string or a document file. WriteAnalysisObjects and ReadAnalysisObjects are a
 * matched pair: the resources hold no field names, so both must handle the same fields in the same
 * order and widths. The byte functions wrap the pair in a temporary list, while SaveAnalysisFile
 * and LoadAnalysisFile apply it to the file's own resource map, which must be read or reset before
 * anything is written into it. The readers empty the settings first and fill them only when the
 * whole read succeeds.
 */
#include "books/analysis/analysis_file.h"

#include <algorithm>

#include "forms/layout_resources.h"
#include "foundation/blob_list.h"
#include "foundation/memory.h"
#include "foundation/object.h"
#include "foundation/resource.h"
#include "reports/report_file.h"
#include "storage/x_data_file.h"

namespace {

constexpr FourCharCode kHeaderType = MakeFourCharCode("AHDR");
constexpr FourCharCode kLevelType = MakeFourCharCode("ALVL");
constexpr FourCharCode kColumnType = MakeFourCharCode("ACOL");
constexpr FourCharCode kStringType = MakeFourCharCode("STR ");
constexpr FourCharCode kFormatType = MakeFourCharCode("TFOR");
constexpr FourCharCode kFilterType = MakeFourCharCode("filt");
constexpr FourCharCode kChartType = MakeFourCharCode("ctyp");
constexpr FourCharCode kSettingsType = MakeFourCharCode("sett");
constexpr FourCharCode kFlagsType = MakeFourCharCode("flag");
constexpr FourCharCode kVersionType = MakeFourCharCode("VERS");
constexpr FourCharCode kTextType = MakeFourCharCode("TEXT");
constexpr std::int16_t kPromptId = 129;
constexpr std::int16_t kPageId = 129, kHelpTextId = 5000, kVersionTextId = 1;
constexpr std::size_t kVersionTextMax = 31;
constexpr std::int16_t kLongFlagsVersion = 2;

// A string resource of its own (a length byte and the text).
std::string StringResource(CBlobList& list, FourCharCode type, std::int16_t id) {
  CResource* resource = list.FindResource(type, id);
  return resource ? ReadLayoutString(*resource, kAnalysisTextMax) : std::string();
}

}  // namespace

void WriteAnalysisObjects(CBlobList& list, const AnalysisSettings& settings) {
  // The counts are limited first because they bound the loops below, and the reader refuses counts
  // outside the same limits. A levelCount of 5 is stored as 3, a negative one as 0.
  const std::int16_t levels = std::clamp<std::int16_t>(settings.levelCount, 0, kAnalysisMaxLevels);
  const std::int16_t columns = std::clamp<std::int16_t>(settings.columnCount, 0, kAnalysisMaxColumns);
  CResource& header = *NewResource(&list, kHeaderType, 0);
  header.PutShort(settings.sourceTable);
  header.PutShort(settings.arrangement);
  header.PutShort(levels);
  header.PutShort(columns);
  header.PutByte(settings.showTransactions);
  WriteLayoutString(header, settings.searchExpression, kAnalysisTextMax);
  // Only the low half fits here: flags 0x18003 are stored as 0x8003. The whole value goes into the
  // 'flag' resource further down, which the reader prefers.
  header.PutShort(std::int16_t(settings.flags & 0xFFFF));
  header.PutByte(settings.printTitle);
  header.PutByte(settings.printDate);
  header.PutByte(settings.printPageNumbers);
  header.PutShort(settings.destination);
  for (std::uint16_t option : settings.outputOptions) header.PutShort(std::int16_t(option));
  header.PutShort(settings.fromPeriod);
  header.PutShort(settings.toPeriod);
  header.PutLong(std::int32_t(settings.fromDate));
  header.PutLong(std::int32_t(settings.toDate));
  // Levels of higher ids from an earlier save may stay in the list; the reader goes by the
  // header's count and does not look at them.
  for (std::int16_t i = 0; i < levels; ++i) {
    CResource& level = *NewResource(&list, kLevelType, i);
    level.PutShort(settings.levels[i].table);
    level.PutShort(std::int16_t(settings.levels[i].field));
    WriteLayoutString(level, settings.levels[i].title, kLevelTitleMax);
    WriteLayoutString(level, settings.levels[i].expression, kAnalysisTextMax);
  }
  for (std::int16_t i = 0; i < columns; ++i) {
    CResource& column = *NewResource(&list, kColumnType, i);
    column.PutShort(std::int16_t(settings.columns[i].kind));
    WriteLayoutString(column, settings.columns[i].title, kColumnTitleMax);
  }
  WriteLayoutString(*NewResource(&list, kStringType, kPromptId), settings.promptText, kAnalysisTextMax);
  // Dropped first, so that a format cleared since the last save does not come back from the old
  // resource.
  list.DisposeResource(kFormatType, 1);
  if (!settings.transactionFormat.empty())
    AddResourceBytes(&list, settings.transactionFormat.data(), std::int32_t(settings.transactionFormat.size()),
                     kFormatType, 1);
  WriteLayoutString(*NewResource(&list, kFilterType, 0), settings.filterExpression, kAnalysisTextMax);
  // Through an unsigned byte, so that a character above 0x7F is not sign-extended: 0x8E is stored
  // as 0x008E.
  NewResource(&list, kChartType, 0)->PutShort(std::int16_t(std::uint8_t(settings.chartKind)));
  NewResource(&list, kSettingsType, 0)->PutShort(settings.reportSettings);
  NewResource(&list, kFlagsType, 0)->PutLong(std::int32_t(settings.flags));
  // Matters when the flags shrink, for example from 0x10000 to 0xFFFF, where nothing is written in
  // its place. Id 1 of the same type is the page's version text and is left alone.
  list.DisposeResource(kVersionType, 0);
  if (settings.flags > 0xFFFF) NewResource(&list, kVersionType, 0)->PutShort(kLongFlagsVersion);
  // The controls go by type rather than by id, as there may be fewer of them now than at the last
  // save.
  list.RemoveAllOfType(MakeFourCharCode("CCt#"));
  list.RemoveAllOfType(MakeFourCharCode("CCtD"));
  WriteCustomControls(list, settings.customControls);
}

OSErr ReadAnalysisObjects(CBlobList& list, AnalysisSettings& settings) {
  settings = AnalysisSettings();
  CResource* header = list.FindResource(kHeaderType, 0);
  if (!header) return kAnalysisDamaged;
  // Filled apart from settings, so that a refusal halfway leaves the caller with new settings and
  // not a mixture.
  AnalysisSettings read;
  read.sourceTable = header->GetShort();
  read.arrangement = header->GetShort();
  read.levelCount = header->GetShort();
  read.columnCount = header->GetShort();
  read.showTransactions = header->GetByte() != 0;
  read.searchExpression = ReadLayoutString(*header, kAnalysisTextMax);
  read.flags = std::uint32_t(std::int32_t(header->GetShort()));  // sign-extended, as stored
  read.printTitle = header->GetByte() != 0;
  read.printDate = header->GetByte() != 0;
  read.printPageNumbers = header->GetByte() != 0;
  read.destination = header->GetShort();
  for (std::uint16_t& option : read.outputOptions) option = std::uint16_t(header->GetShort());
  // The first option takes no part in the test and is kept: 5, 0, 0, 0 becomes 5, 0xFFFF, 0xEEEE,
  // 0x8000, while 0, 7, 0, 0 stays as stored.
  if (read.outputOptions[1] == 0 && read.outputOptions[2] == 0 && read.outputOptions[3] == 0)
    read.outputOptions = {read.outputOptions[0], 0xFFFF, 0xEEEE, 0x8000};
  read.fromPeriod = header->GetShort();
  read.toPeriod = header->GetShort();
  read.fromDate = std::uint32_t(header->GetLong());
  read.toDate = std::uint32_t(header->GetLong());
  // Must come before the loops: the counts are data from the document and index the arrays of
  // levels and columns.
  if (!IsAnalysisSourceTable(read.sourceTable) || read.arrangement < kArrangementList ||
      read.arrangement > kArrangementChart || read.levelCount < 0 || read.levelCount > kAnalysisMaxLevels ||
      read.columnCount < 0 || read.columnCount > kAnalysisMaxColumns)
    return kAnalysisDamaged;
  for (std::int16_t i = 0; i < read.levelCount; ++i) {
    CResource* level = list.FindResource(kLevelType, i);
    if (!level) return kAnalysisDamaged;
    read.levels[i].table = level->GetShort();
    read.levels[i].field = std::uint16_t(level->GetShort());
    read.levels[i].title = ReadLayoutString(*level, kLevelTitleMax);
    read.levels[i].expression = ReadLayoutString(*level, kAnalysisTextMax);
  }
  // A column whose resource is missing keeps kind 0 and no title.
  for (std::int16_t i = 0; i < read.columnCount; ++i) {
    CResource* column = list.FindResource(kColumnType, i);
    if (!column) continue;
    read.columns[i].kind = column->GetShort();
    read.columns[i].title = ReadLayoutString(*column, kColumnTitleMax);
  }
  read.promptText = StringResource(list, kStringType, kPromptId);
  GetResourceBytes(list, kFormatType, 1, read.transactionFormat);
  read.filterExpression = StringResource(list, kFilterType, 0);
  read.chartKind = char(GetResourceShort(&list, kChartType, 0) & 0xFF);
  read.reportSettings = GetResourceShort(&list, kSettingsType, 0);
  if (CResource* flags = list.FindResource(kFlagsType, 0)) {
    const std::uint32_t all = std::uint32_t(flags->GetLong());
    // Replaces the header's sign-extended word: flags 0xFFFF come out of the header as 0xFFFFFFFF
    // and are put right here. A zero is passed over, and a document without this resource keeps
    // the header's value.
    if (all != 0) read.flags = all;
  }
  read.customControls = ReadCustomControls(list);
  settings = std::move(read);
  return noErr;
}

std::string WriteAnalysisBytes(const AnalysisSettings& settings) {
  StBlobList guard;
  WriteAnalysisObjects(guard.list, settings);
  // The handle belongs to this function, which copies the bytes and disposes of it. Without a blob
  // the result is an empty string, which ReadAnalysisBytes refuses.
  Handle blob = guard.list.WriteTo(kAnalysisType);
  std::string out;
  if (blob) {
    out.assign(*blob, GetHandleSize(blob));
    DisposeHandle(blob);
  }
  return out;
}

OSErr ReadAnalysisBytes(std::string_view bytes, AnalysisSettings& settings) {
  settings = AnalysisSettings();
  // The type stands in bytes 4 to 7, after the four bytes of the list's mark, so the length is
  // tested before either is looked at.
  if (bytes.size() <= 16 || std::string_view(bytes.data() + 4, 4) != "ADF_") return kAnalysisNotADocument;
  const std::string_view magic(bytes.data(), 4);
  if (magic != "MooM" && magic != "InnI") return kAnalysisNotADocument;
  Handle blob = nullptr;
  if (PtrToHand(bytes.data(), &blob, std::int32_t(std::min<std::size_t>(bytes.size(), 0x7FFFFFFF))) != noErr)
    return kAnalysisNotADocument;
  StBlobList guard;
  OSErr error = guard.list.ReadFrom(blob);
  // Disposed of before the error is looked at, so a failed read does not leak the handle.
  DisposeHandle(blob);
  if (error == noErr) error = ReadAnalysisObjects(guard.list, settings);
  return error;
}

OSErr SaveAnalysisFile(const AnalysisSettings& settings, const std::string& path, const AnalysisPage* page) {
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  const OSErr created = file->Create(kCreatorCode, kAnalysisType, false);
  if (created != noErr && created != dupFNErr) return created;
  // The document's other resources (print record, help text) stay as they were.
  if (created == dupFNErr) {
    // The existing map is loaded so that the write below replaces only the settings' own
    // resources. If it cannot be read, an empty map is started and the old resources are not
    // carried over.
    const OSErr read = file->ReadResourceMap(kAnalysisType);
    if (read != noErr) file->ResetResourceMap();
  } else {
    file->ResetResourceMap();
  }
  WriteAnalysisObjects(*file->resourceMap, settings);
  if (page) {
    CPrintOptions options;
    options.printRecord = page->record;
    options.margins = page->margins;
    options.printScale = page->scale;
    options.Save(file.get(), kPageId);
    CBlobList& list = *file->resourceMap;
    // An absent help text removes the stored one; a present but empty one is still written as a
    // resource.
    list.DisposeResource(kTextType, kHelpTextId);
    if (page->helpText)
      AddResourceBytes(&list, page->helpText->data(), std::int32_t(page->helpText->size()), kTextType, kHelpTextId);
    list.DisposeResource(kVersionType, kVersionTextId);
    WriteLayoutString(*NewResource(&list, kVersionType, kVersionTextId), page->version, kVersionTextMax);
  }
  return file->WriteResourceMap(kAnalysisType);
}

OSErr LoadAnalysisFile(const std::string& path, AnalysisSettings& settings, AnalysisPage* page) {
  settings = AnalysisSettings();
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  OSErr error = file->ReadResourceMap(kAnalysisType);
  // A file of another type and one without a resource map get the same code. Other errors pass
  // through unchanged.
  if (error == kWrongFileTypeErr || (error == noErr && !file->IsOpenWithResources())) error = kAnalysisNotADocument;
  if (error == noErr) error = ReadAnalysisObjects(*file->resourceMap, settings);
  if (error == noErr && page) {
    *page = AnalysisPage();
    // Reached only when the settings were read, so after an error the caller's page keeps what it
    // held.
    CPrintOptions options;
    options.Load(file.get(), kPageId);
    page->record = options.printRecord;
    page->margins = options.margins;
    page->scale = options.printScale;
    std::string help;
    if (GetResourceBytes(*file->resourceMap, kTextType, kHelpTextId, help)) page->helpText = help;
    // Cut after reading, since the conversion to UTF-8 can lengthen old text: an accented Mac
    // Roman letter takes one byte in the document and two here.
    page->version = StringResource(*file->resourceMap, kVersionType, kVersionTextId).substr(0, kVersionTextMax);
  }
  return error;
}
