/*
 * Loads, saves and edits a report chain, a list of links that each carry their own copy of run
 * parameters. Read fills the object from the file's resources, the link methods change it in
 * memory and set modified, and Write stores it and clears modified once the file is written.
 * SetSeparate and ApplyLinkSettings leave modified alone, so their caller has to set it. The
 * functions at the end translate between a link's flag bits and the values of the settings window,
 * and list the codes a breakdown can offer.
 */
#include "reports/run/report_chain.h"

#include <algorithm>
#include <filesystem>

#include "foundation/blob_list.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/interp/report_record_search.h"
#include "reports/report_file.h"
#include "scriptide/plugins/plugin_menus.h"
#include "storage/file_types.h"
#include "storage/x_data_file.h"

namespace {

// Link ids must run on from here without a gap, because Read stops at the first missing name.
constexpr std::int16_t kFirstLinkId = 1000;
// A single report keeps its own parameters under this id too, which is where CopyReport reads
// them.
constexpr std::int16_t kChainParamsId = 129;
constexpr std::int16_t kMaxVersion = 5;
constexpr FourCharCode kLinkName = MakeFourCharCode("STR ");
constexpr FourCharCode kLinkCodes = MakeFourCharCode("STR#");
constexpr FourCharCode kParams = MakeFourCharCode("PARM");
constexpr FourCharCode kSettings = MakeFourCharCode("SETG");
constexpr FourCharCode kSeparateByte = MakeFourCharCode("CHBR");
constexpr FourCharCode kText = MakeFourCharCode("TEXT");
constexpr FourCharCode kVersion = MakeFourCharCode("VERS");
constexpr FourCharCode kSignature = MakeFourCharCode("Priv");
constexpr std::int16_t kDescriptionId = 5000;

constexpr std::uint32_t kSortByDescription = 0x80;
constexpr std::uint32_t kSortByAccountant = 0x400;
constexpr std::uint32_t kLinkOptions = 0x0F;
// Covers the title 0x10, the date 0x20 and the page numbers 0x40.
constexpr std::uint32_t kPageOptions = 0x70;

// The codes of the table's records whose code matches pattern ("" every one), sorted.
std::vector<std::string> CodesOf(std::int16_t table, std::int16_t field, const std::string& pattern) {
  std::vector<std::string> codes;
  OwnedRecord record = NewRecordOnSelection(table);
  if (!record) return codes;
  CSelection& selection = *record->Selection();
  if (pattern.empty()) {
    selection.SelectAll();
  } else {
    SearchFieldText(selection, kSearchNew, field, pattern);
  }
  for (std::int32_t i = 0; i < selection.Count(); ++i) {
    // A record that fails to load is left out, so the list can be shorter than the selection.
    if (record->LoadAt(i)) codes.push_back(record->GetFieldString(field));
  }
  std::sort(codes.begin(), codes.end());
  return codes;
}

}  // namespace

void CReportChain::SetSeparate(bool on) {
  // Changes the one bit and keeps the other flags.
  params.flags = on ? params.flags | kChainSeparateReports : params.flags & ~kChainSeparateReports;
}

// The checks come before the first member is changed, so a refused file leaves the chain as it
// was.
OSErr CReportChain::Read(const std::string& path) {
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  if (!file->IsOpenWithResources()) return kReportNoResourceList;
  if (const OSErr read = file->ReadResourceMap(kReportChainType); read != noErr) return read;
  if (file->GetShortResource(kVersion, 0, 0) > kMaxVersion) return kReportWrongVersion;
  CBlobList& map = *file->resourceMap;
  links.clear();
  // With names at 1000, 1001 and 1002, the lookup of 1003 fails and ends the loop with three
  // links.
  for (std::int16_t id = kFirstLinkId; file->GetResource(kLinkName, id); ++id) {
    Str255 name = {0};
    file->GetPStringResource(kLinkName, id, name);
    CRepLink link{PStrToString(name), ReadReportParams(map, id)};
    // Codes stored without a breakdown kind have nothing to apply to and are dropped.
    if (link.params.breakdownKind == 0) link.params.breakdownCodes.clear();
    links.push_back(std::move(link));
  }
  // A low byte of 0x01 and a high byte of 0x20 give 0x2001.
  reportFlags = std::uint16_t(file->GetByteResource(kSettings, 0) | (file->GetByteResource(kSettings, 1) & 0xFF) << 8);
  params = ReadReportParams(map, kChainParamsId);
  if (file->GetResource(kText, kDescriptionId)) {
    description = file->GetStringResource(kText, kDescriptionId);
  } else {
    // No description is kept distinct from an empty one, and Write stores the resource only when
    // there is one.
    description.reset();
  }
  versionLabel = file->GetStringResource(kVersion, 1);
  const PageSetupResources setup = ReadPageSetupResources(map);
  pageSetup = setup.empty() ? NewChainPageSetup() : PageSetupOfResources(setup);
  modified = false;
  return noErr;
}

OSErr CReportChain::Write(const std::string& path) {
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  if (!std::filesystem::exists(path)) {
    if (const OSErr made = file->Create(kCreatorCode, kReportChainType, false); made != noErr) return made;
    file->ResetResourceMap();
  } else if (!file->IsOpenWithResources() || file->ReadResourceMap(kReportChainType) != noErr) {
    // A file whose resources can't be read starts again from an empty map. One that can be read
    // keeps its map, so resource types not removed or overwritten below survive the save.
    file->ResetResourceMap();
  }
  CBlobList& map = *file->resourceMap;
  // Everything this writes is written anew.
  for (std::int32_t i = map.Count(); i >= 1; --i) {
    CResource* resource = map.ResourceAt(i);
    if (!resource) continue;
    const FourCharCode type = resource->type;
    if (type == kLinkName || type == kLinkCodes || type == kParams || type == kSignature || type == kText ||
        type == kSettings || type == kSeparateByte)
      file->RemoveResource(type, resource->id);
  }
  for (std::size_t i = 0; i < links.size(); ++i) {
    const std::int16_t id = std::int16_t(kFirstLinkId + i);
    WriteReportParams(map, links[i].params, id);
    Str255 name = {0};
    StringToPStr(links[i].name, name);
    file->PutPStringResource(kLinkName, id, name);
  }
  file->PutByteResource(kSettings, 0, std::uint8_t(reportFlags & 0xFF));
  file->PutByteResource(kSettings, 1, std::uint8_t(reportFlags >> 8));
  // The setting is stored twice, here and as bit 0x4000 of the chain's parameters; Read uses only
  // the bit.
  file->PutByteResource(kSeparateByte, 0, Separate() ? 1 : 0);
  WriteReportParams(map, params, kChainParamsId);
  if (description) file->PutStringResource(kText, kDescriptionId, *description);
  file->PutStringResource(kVersion, 1, versionLabel);
  WritePageSetupResources(map, ResourcesOfPageSetup(pageSetup));
  const OSErr written = file->WriteResourceMap(kReportChainType);
  // After a failed write the chain still counts as modified.
  if (written == noErr) modified = false;
  return written;
}

// The parameters are copied, so later changes to the report don't reach the link. The same report
// may be added more than once.
bool CReportChain::CopyReport(const std::string& name) {
  const std::string path = OpenDataFileAtPath(name, true, true);
  if (path.empty()) return false;
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  // The type comes from the file itself, as its resource map is read under that type.
  const FourCharCode type = file->GetFileType();
  if (!file->IsOpenWithResources() || file->ReadResourceMap(type) != noErr) return false;
  if (file->GetShortResource(kVersion, 0, 0) > kMaxVersion) {
    file->ReportWrongVersion();
    return false;
  }
  CRepLink link{name, ReadReportParams(*file->resourceMap, kChainParamsId)};
  if (link.params.breakdownKind == 0) link.params.breakdownCodes.clear();
  links.push_back(std::move(link));
  modified = true;
  return true;
}

// The index counts from 0, unlike the rows of MoveLink; one past the end changes nothing.
void CReportChain::RemoveLink(std::size_t index) {
  if (index >= links.size()) return;
  links.erase(links.begin() + std::ptrdiff_t(index));
  modified = true;
}

void CReportChain::MoveLink(std::int32_t a, std::int32_t b) {
  const std::int32_t count = std::int32_t(links.size());
  if (a == b || a < 1 || b < 1 || a > count || b > count) return;
  // Swaps the link along one row at a time, so the links it passes keep their order. Moving 1 to 3
  // in A B C gives B A C, then B C A.
  for (std::int32_t at = a; at != b; at += b > a ? 1 : -1) {
    std::swap(links[std::size_t(at - 1)], links[std::size_t(at - 1 + (b > a ? 1 : -1))]);
  }
  modified = true;
}

// ---- Link settings ----

namespace {
// Popup items count from 1, so entry 0 only fills the place.
constexpr std::int32_t kItemKinds[] = {0, 0, -1, 1, 2, 4, 3};  // popup item → kind (-1 the divider)
}

// The divider and any item outside 1 to 6 count as no breakdown.
std::int32_t BreakdownKindOfItem(std::int16_t item) {
  return item >= 1 && item <= 6 && kItemKinds[item] >= 0 ? kItemKinds[item] : 0;
}

std::int16_t BreakdownItemOfKind(std::int32_t kind) {
  for (std::int16_t item = 1; item <= 6; ++item) {
    // The divider is skipped so that a kind of -1 can't select it; an unknown kind falls back to
    // item 1.
    if (item != 2 && kItemKinds[item] == kind) return item;
  }
  return 1;
}

// Kinds 2, 3 and 4 share one table and are told apart by the first letter of the code.
std::vector<std::string> BreakdownCodes(std::int32_t kind) {
  switch (kind) {
    case 1:
      return CodesOf(kDepartmentTable, DepartmentFields::Code, "");
    case 2:
      return CodesOf(kGeneralTable, GeneralFields::Code, "C@");
    case 3:
      return CodesOf(kGeneralTable, GeneralFields::Code, "S@");
    case 4:
      return CodesOf(kGeneralTable, GeneralFields::Code, "D@");
    default:
      return {};
  }
}

// Flags of 0x453 give options 3, title and page numbers on, date off and sort item 3.
LinkSettings LinkSettingsOf(const CRepLink& link) {
  const std::uint32_t flags = link.params.flags;
  LinkSettings settings;
  settings.options = flags & kLinkOptions;
  settings.title = flags & 0x10;
  settings.date = flags & 0x20;
  settings.pageNumbers = flags & 0x40;
  // Should both sort bits be set, the accountant's code wins.
  settings.sortItem = (flags & kSortByAccountant) ? 3 : (flags & kSortByDescription) ? 2 : 1;
  settings.breakdownKind = link.params.breakdownKind;
  settings.allCodes = link.params.allCodes != 0;
  settings.selectedCodes = link.params.breakdownCodes;
  return settings;
}

void ApplyLinkSettings(CRepLink& link, const LinkSettings& settings) {
  ReportParams& params = link.params;
  // Clears only the bits these settings own. Flags 0x4080 with option 0x02, the title alone and
  // sort item 1 become 0x4012: the sort bit goes and 0x4000 stays.
  std::uint32_t flags = params.flags & ~(kLinkOptions | kPageOptions | kSortByDescription | kSortByAccountant);
  // The mask keeps stray option bits from switching on page or sort flags.
  flags |= settings.options & kLinkOptions;
  if (settings.title) flags |= 0x10;
  if (settings.date) flags |= 0x20;
  if (settings.pageNumbers) flags |= 0x40;
  if (settings.sortItem == 2) flags |= kSortByDescription;
  if (settings.sortItem == 3) flags |= kSortByAccountant;
  params.flags = flags;
  params.breakdownKind = settings.breakdownKind;
  params.allCodes = settings.allCodes ? 1 : 0;
  params.breakdownCodes.clear();
  // Choosing all codes discards the selection, so LinkSettingsOf later returns an empty list.
  if (!settings.allCodes && settings.breakdownKind != 0) params.breakdownCodes = settings.selectedCodes;
  params.pageBreakBetween = 0;
}
