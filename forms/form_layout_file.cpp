/*
 * Turns a form layout into a list of resources and back. Reading takes the version, print settings
 * and header in turn; the header's counts then drive the items of section 1, which lie in the map
 * itself, and the nested lists of the later sections. Writing compacts the fonts before any item
 * is stored, because items refer to fonts by number. ReadHeader and WriteHeader must keep one
 * field order, since the record has no tags. Write errors gather in the list's lastError, which
 * the file functions check before they store the list.
 */
#include "forms/form_layout_file.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "forms/layout_resources.h"
#include "foundation/blob_list.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "foundation/resource.h"
#include "foundation/spelling.h"
#include "foundation/string_list_resource.h"
#include "output/font_names.h"
#include "storage/x_data_file.h"

namespace {

constexpr FourCharCode kVersion = MakeFourCharCode("VERS");
constexpr FourCharCode kHeader = MakeFourCharCode("FHDR");
constexpr FourCharCode kPrintRecord = MakeFourCharCode("DOCI");
constexpr FourCharCode kPrinterName = MakeFourCharCode("PNAM");
constexpr FourCharCode kMargins = MakeFourCharCode("MARG");
constexpr FourCharCode kLandscape = MakeFourCharCode("Land");
constexpr FourCharCode kScale = MakeFourCharCode("SCAL");
constexpr FourCharCode kItem = MakeFourCharCode("FOBJ");
constexpr FourCharCode kSection = MakeFourCharCode("FSEC");
constexpr FourCharCode kSectionItemCount = MakeFourCharCode("NSIT");
constexpr FourCharCode kText = MakeFourCharCode("TEXT");
constexpr FourCharCode kAttachmentName = MakeFourCharCode("Atch");
constexpr FourCharCode kSignature = MakeFourCharCode("Priv");
constexpr std::int16_t kFontListId = 128;
constexpr std::int16_t kCommentId = 5000;
constexpr std::size_t kFormVersionBytes = 6;
// A stored scale outside this range, such as the 0 of a layout without 'SCAL', reads as 100.
constexpr std::int16_t kMinScale = 25, kMaxScale = 400;

// Formats with one number leave b unused, which printf allows: surplus arguments are ignored.
// snprintf cuts the text at 159 characters.
std::string Failure(const char* format, int a, int b = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// Takes the fields by position, so a field added, dropped or moved here shifts all that follow it.
// The two counts go back unchecked and are not kept in layout, where the sizes of the sections
// stand for them.
void ReadHeader(CResource& header, FormLayout& layout, std::int16_t& itemCount, std::int16_t& extraSections) {
  header.GetShort();  // the header's own version
  itemCount = header.GetShort();
  layout.formWidth = header.GetShort();
  layout.formHeight = header.GetShort();
  layout.hSpacing = header.GetShort();
  layout.vSpacing = header.GetShort();
  layout.printOrder = header.GetShort();
  layout.copiesFunction = ReadLayoutString(header);
  layout.silentFontSubstitution = header.GetByte();
  layout.confirmAfterPrinting = header.GetByte();
  layout.chequeStationery = header.GetByte();
  layout.askStartLabel = header.GetByte();
  layout.autoScale = header.GetByte();
  layout.hideFormulas = header.GetByte();
  layout.showBaselines = header.GetByte();
  layout.showInvisibles = header.GetByte();
  layout.hideConditionalInvisibles = header.GetByte();
  layout.runOnServer = header.GetByte();
  extraSections = header.GetShort();
  for (std::string& copies : layout.sectionCopies) copies = ReadLayoutString(header);
}

// The counts come from the sections themselves: with 4 items in the first section and 3 in the
// second it writes itemCount 4 and extraSections 1, and the 3 goes into the second section's
// 'NSIT'.
void WriteHeader(CResource& header, const FormLayout& layout) {
  header.PutShort(kFormLayoutVersion);
  header.PutShort(layout.sections.empty() ? 0 : std::int16_t(layout.sections[0].size()));
  for (std::int16_t value : {layout.formWidth, layout.formHeight, layout.hSpacing, layout.vSpacing, layout.printOrder})
    header.PutShort(value);
  WriteLayoutString(header, layout.copiesFunction);
  for (std::uint8_t value : {layout.silentFontSubstitution, layout.confirmAfterPrinting, layout.chequeStationery,
                             layout.askStartLabel, layout.autoScale, layout.hideFormulas, layout.showBaselines,
                             layout.showInvisibles, layout.hideConditionalInvisibles, layout.runOnServer})
    header.PutByte(value);
  // Without the empty case size() - 1 would wrap round and be stored as -1, which the reader
  // refuses.
  header.PutShort(layout.sections.empty() ? 0 : std::int16_t(layout.sections.size() - 1));
  for (const std::string& copies : layout.sectionCopies) WriteLayoutString(header, copies);
}

void LocaliseHints(CFormItem& item) {
  if (!item.hints) return;
  for (std::string* hint : {&item.hints->tooltip, &item.hints->extendedTip, &item.hints->coachTip}) {
    Str255 text;
    StringToPStr(*hint, text);
    LocaliseSpelling(text);
    *hint = PStrToString(text);
  }
}

// Reads count items of list as section number (1-based). False with error when a record's
// code is not an item kind or its kind is not the code's; a record of a newer version, or a
// counted record the list lacks (logged), ends the section.
bool ReadSectionItems(CBlobList& list, std::int16_t count, std::int16_t number, bool localise, FormItemList& items,
                      std::string& error) {
  // A negative count would otherwise run the loop zero times and pass a damaged record off as an
  // empty section.
  if (count < 0) {
    error = Failure("[ERROR] layout section %d counts %d items", number, count);
    return false;
  }
  for (std::int16_t id = 1; id <= count; ++id) {
    CResource* record = list.FindResource(kItem, id);
    if (!record) {
      // The items before it are kept, as a section that is missing keeps those before it.
      LogMessage("[ERROR] layout item %d of section %d is missing; the items after it are not read", int(id),
                 int(number));
      break;
    }
    // A record begins with its four-byte code, which picks the class; a code without a class gives
    // null here.
    const auto code = FourCharCode(record->GetLong());
    Owned<CFormItem> item = new_by_id(code);
    if (!item) {
      error = Failure("[ERROR] bad item id in item %d of section %d", id, number);
      return false;
    }
    // Read replaces kind with the stored one, so the kind that the code gave has to be saved first
    // for the comparison.
    const std::int16_t kind = item->kind;
    // The unread item is dropped and later ones are not tried: if item 3 of 4 is newer, the
    // section has two items.
    if (!item->Read(*record, list)) break;
    if (item->kind != kind) {
      error = Failure("[ERROR] layout item %d of section %d is damaged", id, number);
      return false;
    }
    item->section = number;
    if (localise) LocaliseHints(*item);
    items.push_back(std::move(item));
  }
  return true;
}

void ReadPrintSettings(CBlobList& map, FormLayout& layout) {
  GetResourceBytes(map, kPrintRecord, 0, layout.printRecord);
  if (CResource* name = map.FindResource(kPrinterName, 0)) layout.printerName = ReadLayoutString(*name);
  if (CResource* margins = map.FindResource(kMargins, 0)) {
    for (std::int16_t& margin : layout.margins) margin = margins->GetShort();
  }
  layout.landscape = GetResourceShort(&map, kLandscape, 0);
  const std::int16_t scale = GetResourceShort(&map, kScale, 0);
  layout.scale = scale < kMinScale || scale > kMaxScale ? 100 : scale;
}

void WritePrintSettings(CBlobList& map, const FormLayout& layout) {
  // The margins are the page's, kept with or without a print record (the reader takes them
  // on their own): a label sheet's grid depends on them.
  CResource* margins = NewResource(&map, kMargins, 0);
  for (std::int16_t margin : layout.margins) margins->PutShort(margin);
  // One of the three is enough to go on, so landscape alone also stores an empty printer name.
  // Otherwise only the margins are written.
  if (layout.printRecord.empty() && layout.printerName.empty() && layout.landscape == 0) return;
  PutLayoutResourceBytes(map, kPrintRecord, 0, layout.printRecord);
  WriteLayoutString(*NewResource(&map, kPrinterName, 0), layout.printerName);
  NewResource(&map, kLandscape, 0)->PutShort(layout.landscape);
  NewResource(&map, kScale, 0)->PutShort(layout.scale);
}

// Keeps the fonts that items use, in their order, and renumbers the items to them. An item
// whose font is not in the list uses "Arial".
void CompactFonts(FormLayout& layout) {
  std::vector<std::string> used;
  std::map<std::string, std::int16_t> index;
  auto indexOf = [&](const std::string& name) {
    // emplace leaves a name that is already there with its old number, so a font listed twice ends
    // up with one.
    auto [at, added] = index.emplace(name, std::int16_t(used.size() + 1));
    if (added) used.push_back(name);
    return at->second;
  };
  // First pass in list order, so that the kept names keep their order: the fonts the
  // items count a use of.
  std::vector<std::int32_t> uses(layout.fonts.size(), 0);
  // Numbers outside the list are skipped here because they have no entry in uses; the last loop
  // gives them the default font's name.
  for (const FormItemList& section : layout.sections)
    for (const Owned<CFormItem>& item : section)
      if (item->font >= 1 && std::size_t(item->font) <= layout.fonts.size())
        UseFont(layout.fonts, uses, item->font, layout.FontName(0));
  // With fonts A, B, C and items using 3 and then 1, this pass gives A number 1 and C number 2,
  // though C was used first.
  for (std::size_t i = 0; i < layout.fonts.size(); ++i)
    if (uses[i] > 0) indexOf(layout.fonts[i]);
  // FontName looks numbers up in the old list, so layout.fonts may be replaced only after each
  // item has its new number. A name that was not kept above is added at the end.
  for (FormItemList& section : layout.sections)
    for (Owned<CFormItem>& item : section) item->font = indexOf(layout.FontName(item->font));
  layout.fonts = std::move(used);
}

// Ids run from 1 in drawing order and start again for each list, which is how ReadSectionItems
// looks them up. The first error stops the loop and stays in list.lastError for the caller.
void WriteItems(CBlobList& list, const FormItemList& items) {
  std::int16_t id = 0;
  for (const Owned<CFormItem>& item : items) {
    CResource* record = NewResource(&list, kItem, ++id);
    item->Write(*record, list);
    if (list.lastError != noErr) return;
  }
}

}  // namespace

// Each refusal resets layout, so a caller never sees one half read. The version is judged before
// anything else is interpreted, and the header has to come before the sections it counts.
bool ReadFormLayoutMap(CBlobList& map, FourCharCode fileType, FormLayout& layout, bool localiseHints,
                       std::string& error) {
  layout = FormLayout();
  layout.fileType = fileType;
  layout.version = GetResourceShort(&map, kVersion, 0);
  if (layout.version >= kFirstUnreadableLayoutVersion) {
    error = "[ERROR] Wrong file version number";
    layout = FormLayout();
    return false;
  }
  if (CResource* version = map.FindResource(kVersion, 1)) layout.formVersionText = ReadLayoutString(*version, kFormVersionBytes);
  ReadPrintSettings(map, layout);
  CResource* header = map.FindResource(kHeader, 0);
  if (!header) {
    error = "[ERROR] the form layout has no header";
    layout = FormLayout();
    return false;
  }
  std::int16_t itemCount = 0, extraSections = 0;
  ReadHeader(*header, layout, itemCount, extraSections);
  if (extraSections < 0 || std::size_t(extraSections) >= kMaxFormSections) {
    error = Failure("[ERROR] the form layout has %d extra sections", extraSections);
    layout = FormLayout();
    return false;
  }
  if (CResource* attachment = map.FindResource(kAttachmentName, 1)) layout.attachmentName = ReadLayoutString(*attachment);
  GetResourceBytes(map, kText, kCommentId, layout.comment);

  // Added before any item is read, so a layout that was read has a first section even when
  // itemCount is 0.
  layout.sections.emplace_back();
  bool read = ReadSectionItems(map, itemCount, 1, localiseHints, layout.sections[0], error);
  // j is the resource id, and the section's own number is j + 1: 'FSEC' 1 holds section 2.
  for (std::int16_t j = 1; read && j <= extraSections; ++j) {
    CResource* section = map.FindResource(kSection, j);
    if (!section) {
      // The sections read so far make the layout; the missing one and those after it are
      // left out, and the log says so.
      LogMessage("[ERROR] layout section %d is missing; the sections after it are not read", j + 1);
      break;
    }
    StBlobList nested;
    if (nested.list.ReadFrom(section->data) != noErr) {
      error = Failure("[ERROR] layout section %d is damaged", j + 1);
      read = false;
      break;
    }
    FormItemList items;
    read = ReadSectionItems(nested.list, GetResourceShort(&nested.list, kSectionItemCount, 0), std::int16_t(j + 1),
                            localiseHints, items, error);
    layout.sections.push_back(std::move(items));
  }
  if (!read) {
    layout = FormLayout();
    return false;
  }
  layout.fonts = GetStringListResource(map, kFontListId);
  return true;
}

bool ReadFormLayout(CXDataFile& file, FormLayout& layout, bool localiseHints, std::string& error) {
  layout = FormLayout();
  const FourCharCode type = file.GetFileType();
  const OSErr result = file.ReadResourceMap(type);
  if (result != noErr) {
    error = "[ERROR] could not read the form layout (error " + std::to_string(result) + ")";
    return false;
  }
  return ReadFormLayoutMap(*file.resourceMap, type, layout, localiseHints, error);
}

void WriteFormLayoutMap(CBlobList& map, FormLayout& layout) {
  // Left-over resources would be read back as the layout's: an old comment, for one, since an
  // empty comment is not written over it.
  map.DisposeItems();
  map.Init();
  if (layout.sections.empty()) layout.sections.emplace_back();
  NewResource(&map, kVersion, 0)->PutShort(kFormLayoutVersion);
  WriteHeader(*NewResource(&map, kHeader, 0), layout);
  WritePrintSettings(map, layout);
  // Has to run before the font list and the items are stored, as it changes both the list and the
  // items' numbers. It works on the caller's layout, which is therefore not const.
  CompactFonts(layout);
  PutStringListResource(map, kFontListId, layout.fonts);
  WriteItems(map, layout.sections[0]);
  for (std::size_t j = 1; j < layout.sections.size() && map.lastError == noErr; ++j) {
    StBlobList nested;
    NewResource(&nested.list, kSectionItemCount, 0)->PutShort(std::int16_t(layout.sections[j].size()));
    WriteItems(nested.list, layout.sections[j]);
    Handle blob = nested.list.WriteTo(kSection);
    if (!blob) {
      // The nested list goes out of scope here, so its error is handed to the map that the caller
      // checks.
      map.lastError = nested.list.lastError;
      return;
    }
    AddResourceHandle(&map, blob, kSection, std::int16_t(j));
  }
  if (!layout.comment.empty()) PutLayoutResourceBytes(map, kText, kCommentId, layout.comment);
  WriteLayoutString(*NewResource(&map, kVersion, 1), layout.formVersionText, kFormVersionBytes);
  WriteLayoutString(*NewResource(&map, kAttachmentName, 1), layout.attachmentName);
  map.RemoveAllOfType(kSignature);
}

PrintRecord LayoutPrintRecord(const FormLayout& layout) {
  return PrintRecord{layout.printerName, layout.printRecord, layout.landscape != 0};
}

// Tests for the presence of bytes in 'Priv' 0, not for what they say; an empty one counts as none.
bool FormLayoutFileIsSigned(CXDataFile& file) {
  if (file.ReadResourceMap(file.GetFileType()) != noErr || !file.resourceMap) return false;
  CResource* signature = file.resourceMap->FindResource(kSignature, 0);
  return signature && signature->data && GetHandleSize(signature->data) > 0;
}

void SetLayoutPrintRecord(FormLayout& layout, const PrintRecord& record) {
  // 255 bytes are the most that a one-byte length prefix can count.
  layout.printerName = record.printerName.substr(0, 255);
  layout.printRecord = record.settings;
  layout.landscape = record.landscape ? 1 : 0;
}

OSErr WriteFormLayout(CXDataFile& file, FormLayout& layout) {
  FourCharCode type = file.GetFileType();
  if (type == 0) type = layout.fileType;
  const OSErr created = file.Create(kCreatorCode, type, false);
  if (created != noErr && created != dupFNErr) return created;
  file.ResetResourceMap();
  WriteFormLayoutMap(*file.resourceMap, layout);
  // Checked before the write, so that an incomplete list does not replace what the file holds.
  if (file.resourceMap->lastError != noErr) return file.resourceMap->lastError;
  return file.WriteResourceMap(type);
}

OSErr WriteFormLayoutPage(CXDataFile& file, const FormLayout& layout) {
  const FourCharCode type = file.GetFileType();
  const OSErr read = file.ReadResourceMap(type);
  if (read != noErr) return read;
  CBlobList& map = *file.resourceMap;
  // The header's item and section counts are taken from layout too, which is why it must match the
  // file: with a section of 3 items over a stored 4, the fourth would no longer be read.
  map.RemoveAllOfType(kHeader);
  WriteHeader(*NewResource(&map, kHeader, 0), layout);
  // Written with or without a print record: the reader takes the margins on their own.
  map.RemoveAllOfType(kMargins);
  CResource* margins = NewResource(&map, kMargins, 0);
  for (std::int16_t margin : layout.margins) margins->PutShort(margin);
  if (map.lastError != noErr) return map.lastError;
  return file.WriteResourceMap(type);
}
