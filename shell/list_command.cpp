/*
 * Answers the list command with an XML file of the plug-in reports or forms. CommandList opens a
 * temporary file, starts an XMLWriter on it and sends one or two plug-in folders through
 * ListPluginsCallback, which writes an element per matching file and nests folder elements as it
 * descends. When a report is asked for by name, WriteReportSettingsForm adds its signatures and a
 * form of labelled controls. The writing helpers share one habit: attributes are added to the
 * writer first and go out with the next element that is started.
 */
#include "shell/list_command.h"

#include <cmath>
#include <cstring>

#include "accounting/periods.h"
#include "foundation/associative_list.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/privileges.h"
#include "reports/report_file.h"
#include "reports/run/report_signatures.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"
#include "script/value_conversions.h"
#include "shell/command_line_app.h"
#include "storage/file_types.h"
#include "storage/folder_walk.h"
#include "storage/plugin_folders.h"
#include "storage/text_file_temp.h"
#include "storage/x_data_file.h"
#include "storage/xml_writer.h"

namespace {

// Used both as the type of file to look for and as the type under which WriteReportSettingsForm
// opens the resource map.
constexpr FourCharCode kCustomReport = MakeFourCharCode("CREP");
// Standard reports of a built-in kind (the tax return) are run by name like custom reports,
// so a reports listing names them too; they carry no settings form.
constexpr FourCharCode kStandardReport = MakeFourCharCode("HREP");
constexpr FourCharCode kReportHeaderType = MakeFourCharCode("RHED");
// Setting flags of the report header (the fifth 16-bit value of 'RHED' 0).
constexpr std::uint16_t kSettingPeriodRange = 0x01;
// The three period flags are tried in the order range, one period, one year, and the first one set
// decides. The "no" flags are independent of them and take parts of the form away.
constexpr std::uint16_t kSettingOnePeriod = 0x02;
constexpr std::uint16_t kSettingOneYear = 0x04;
constexpr std::uint16_t kSettingNoPeriodControls = 0x20;
constexpr std::uint16_t kSettingNoStandardSettings = 0x40;
constexpr std::uint16_t kSettingNoCondenseChoices = 0x100;

constexpr char kStandardClass[] = "brantovale-report-setting standard";
constexpr char kCustomClass[] = "brantovale-report-setting custom";

// Custom control kinds the form treats apart.
constexpr std::int16_t kCheckBox = 1;
// The kind numbers are also indexes into kControlElements, so the numbers and the table have to
// change together.
constexpr std::int16_t kPopUp = 2;
constexpr std::int16_t kNumber = 4;
constexpr std::int16_t kRadioButton = 8;
// Its table entry is null, so WriteCustomControls has to deal with this kind before it looks into
// the table.
constexpr std::int16_t kRequiredPrivilege = 10;

// The element and type attribute of each control kind (index = kind; null: nothing).
struct ControlElement {
  const char* element;
  const char* type;
};
constexpr ControlElement kControlElements[] = {
    {nullptr, nullptr}, {"input", "checkbox"}, {"select", ""},     {"input", "text"},
    {"input", "number"}, {"input", "date"},    {"p", "static"},   {nullptr, nullptr},
    {"input", "radio"},  {nullptr, nullptr},   {nullptr, nullptr}, {"p", "hidden"},
};

// The condense and subtotal choices of the sort select, values 7 and 22 onwards.
constexpr const char* kBreakdownChoices[] = {
    "First Digit", "First 2 Digits", "First 3 Digits", "Department", "Classification", "Group", "Accountant's Code",
    "Category",    "Category 2",     "Category 3",     "Category 4", "Colour",         "Type"};

// The id must be the one given to the control, as "for" is what ties the label to it.
void WriteLabel(XMLWriter& writer, const std::string& id, const std::string& text) {
  writer.attributes.Add("for", id);
  writer.WriteText("label", text.data(), std::int32_t(text.size()));
}

// A null value leaves the attribute out; in HTML the option's text then serves as its value. A
// disabled option cannot be chosen and works as a separator or heading.
void WriteOption(XMLWriter& writer, const std::string& text, const std::string* value, bool disabled, bool selected) {
  if (value) writer.attributes.Add("value", *value);
  if (disabled) writer.attributes.Add("disabled", "disabled");
  if (selected) writer.attributes.Add("selected", "selected");
  writer.WriteString("option", text.c_str());
}

// Empty parts are kept, so "a;;b" gives "a", "" and "b", and an empty list gives one empty string.
// For the last part at is npos, and substr cuts the oversized length down to what is left.
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = list.find(';', from);
    parts.push_back(list.substr(from, at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

// The options of the periods with data (or the financial years), valued by their period
// numbers (a year by its first period).
void WritePeriodOptions(XMLWriter& writer, bool years, bool selectLast) {
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return;
  const std::vector<std::string> names = SplitList(years ? periods->YearNameList() : periods->PeriodNameList());
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The names come without numbers, so the position in the list, counted from 1, is what finds
    // the period. Dropping or sorting names here would attach wrong values to them.
    const int item = int(i) + 1;
    const std::int16_t period = years ? periods->StartOfRelativeYear(item) : periods->PeriodForHistoryItem(item, false);
    const std::string value = std::to_string(period);
    WriteOption(writer, names[i], &value, false, selectLast && i + 1 == names.size());
  }
}

// The id is made from the label, so rewording a label also changes the id: "Cash Basis" gives
// "Cash_Basis".
void WriteSettingCheckbox(XMLWriter& writer, const char* label) {
  const std::string id = ControlIdFromLabel(label);
  writer.attributes.Add("class", kStandardClass);
  writer.StartElement("div");
  writer.attributes.Add("id", id);
  writer.attributes.Add("type", "checkbox");
  writer.WriteEmptyElement("input");
  WriteLabel(writer, id, label);
  writer.EndElement("div");
}

// The caller gives the id, since it does not follow the label: "from" serves the selects labelled
// From, Period and Year alike. The latest entry is preselected.
void WriteSettingPeriodSelect(XMLWriter& writer, const char* id, const char* label, bool years) {
  writer.attributes.Add("class", kStandardClass);
  writer.StartElement("div");
  WriteLabel(writer, id, label);
  writer.attributes.Add("id", id);
  writer.StartElement("select");
  WritePeriodOptions(writer, years, true);
  writer.EndElement("select");
  writer.EndElement("div");
}

void WriteSortSelect(XMLWriter& writer, bool condenseChoices) {
  writer.attributes.Add("class", kStandardClass);
  writer.StartElement("div");
  WriteLabel(writer, "sort", "Sort");
  writer.attributes.Add("id", "sort");
  writer.StartElement("select");
  const char* const sorts[] = {"Code", "Description", "Accountant Code"};
  for (int i = 0; i < 3; ++i) {
    // The three sort orders have the values 2, 3 and 4.
    const std::string value = std::to_string(i + 2);
    WriteOption(writer, sorts[i], &value, false, false);
  }
  if (condenseChoices) {
    // With 13 choices, condensing takes the values 7 to 19 and subtotals 22 to 34. More than 15
    // choices would make the first range run into the second, as 7 + 15 is 22.
    for (const auto& [heading, first] : {std::pair{"Condense To", 7}, std::pair{"Subtotal By", 22}}) {
      // The blank line and the heading are disabled and carry no value, so neither can be picked
      // as a sort order.
      WriteOption(writer, " ", nullptr, true, false);
      WriteOption(writer, heading, nullptr, true, false);
      for (int i = 0; i < int(std::size(kBreakdownChoices)); ++i) {
        const std::string value = std::to_string(first + i);
        WriteOption(writer, kBreakdownChoices[i], &value, false, false);
      }
    }
  }
  writer.EndElement("select");
  writer.EndElement("div");
}

void WriteStandardSettings(XMLWriter& writer, std::uint16_t flags) {
  for (const char* label : {"Omit Zero Balances", "Include Unposted", "Print Movements", "Cash Basis", "Show Departments"})
    WriteSettingCheckbox(writer, label);
  // The flag is a negative one: when it is set, the select ends after the three sort orders.
  WriteSortSelect(writer, !(flags & kSettingNoCondenseChoices));
}

void WritePeriodSettings(XMLWriter& writer, std::uint16_t flags) {
  // With 0x01 and 0x04 both set, the form has From and To and no year select. With none of the
  // three set, nothing is written.
  if (flags & kSettingPeriodRange) {
    WriteSettingPeriodSelect(writer, "from", "From", false);
    WriteSettingPeriodSelect(writer, "to", "To", false);
  } else if (flags & kSettingOnePeriod) {
    WriteSettingPeriodSelect(writer, "from", "Period", false);
  } else if (flags & kSettingOneYear) {
    WriteSettingPeriodSelect(writer, "from", "Year", true);
  }
}

// A pop-up's list text: "=" evaluates the rest; a value that is not text (or an expression
// that does not parse, which is logged) leaves the list text as it is.
std::string PopUpChoices(const std::string& items) {
  if (items.empty() || items[0] != '=') return items;
  // The expression is looked up in the name table, so the table has to exist before parsing.
  if (!gNameTable) MakeParser();
  // A listing only reads: the expression may not reach files, the network or records.
  SavedFlagRestorer noSideEffects;
  const std::string expression = items.substr(1);
  CParser parser;
  ScriptValue value;
  // Starting from the whole text, with its "=", gives the fallback for both failure cases without
  // further branches.
  std::string choices = items;
  if (!parser.ParseExpression(expression.c_str(), value, gNameTable)) {
    // After a failed parse, value holds the error, which is turned into text for the log. The
    // expression is logged up to its first 50 characters.
    char message[256];
    ValueToCString(parser.Modes(), value, message, sizeof message);
    LogMessage("%s - Expression is: %s", message, expression.substr(0, 50).c_str());
  } else if (value.IsText()) {
    choices = std::string(value.Text());
  }
  // The text has been copied into choices by now, so value can be cleared and the parser's
  // operands released.
  value.Clear();
  parser.ReleaseOperands();
  return choices;
}

void WritePopUpOptions(XMLWriter& writer, const std::string& items) {
  // "#PER", in upper or lower case, stands for the periods with data. Unlike in the standard
  // selects, none is preselected.
  if (EqualNoCase(items.c_str(), "#PER")) {
    WritePeriodOptions(writer, false, false);
    return;
  }
  // "Low;(-;High" becomes Low, a disabled blank line and High. These options have no value
  // attribute.
  for (const std::string& part : SplitList(PopUpChoices(items))) {
    if (part == "(-") {
      WriteOption(writer, " ", nullptr, true, false);
    } else {
      WriteOption(writer, part, nullptr, false, false);
    }
  }
}

// The step of a number control: to the cent when its value has exactly two decimals.
const char* NumberStep(const std::string& value) {
  // "12.50" has two digits after the point and gives "0.01"; "1.5" gives "0.000001". "7" gives
  // null, so no step is written, and an HTML number input then steps by whole numbers.
  const std::size_t separator = value.find('.');
  if (separator == std::string::npos) return nullptr;
  return value.size() - separator - 1 == 2 ? "0.01" : "0.000001";
}

void WriteRequiredPrivilege(XMLWriter& writer, const CCustomControl& control) {
  // The control's items text holds the privilege number. atof gives 0 for text that does not begin
  // with a number, so such a control asks for the name of privilege 0.
  const double number = std::atof(control.items.c_str());
  const std::string name = PrivilegeName(std::int16_t(std::lround(number)));
  // Start-tag attributes come out last added first.
  writer.attributes.Add("privilege", name);
  writer.attributes.Add("class", "brantovale-report-required-privilege");
  writer.OpenTag("div");
  writer.CloseTag("div");
}

void WriteCustomControls(XMLWriter& writer, const std::vector<CCustomControl>& controls) {
  // The first group name serves radio buttons that have no other control before them.
  std::string radioGroup = "radgrp1";
  int number = 0;
  for (const CCustomControl& control : controls) {
    // Counts skipped controls too, so a group's number is the position of the control that started
    // it.
    ++number;
    if (control.controlKind == kRequiredPrivilege) {
      WriteRequiredPrivilege(writer, control);
      continue;
    }
    // The range test must come first, as the kind comes from the report file and is used as an
    // index. Kinds without an element are left out of the form.
    if (control.controlKind < 0 || control.controlKind >= std::int16_t(std::size(kControlElements)) ||
        !kControlElements[control.controlKind].element)
      continue;
    const ControlElement& element = kControlElements[control.controlKind];
    // Check boxes and radio buttons have their label behind them; for the other kinds it comes
    // first.
    const bool labelAfter = control.controlKind == kCheckBox || control.controlKind == kRadioButton;
    const std::string id = ControlIdFromLabel(control.label);
    writer.attributes.Add("class", kCustomClass);
    writer.StartElement("div");
    if (!labelAfter) WriteLabel(writer, id, control.label);
    writer.attributes.Add("id", id);
    writer.attributes.Add("type", element.type);
    if (control.controlKind == kRadioButton) writer.attributes.Add("name", radioGroup);
    if (labelAfter && control.valueText == "1") writer.attributes.Add("checked", "checked");
    if (control.controlKind == kNumber) {
      if (const char* step = NumberStep(control.valueText)) writer.attributes.Add("step", step);
    }
    writer.StartElement(element.element);
    // Radio buttons join the group the control before them started.
    if (control.controlKind != kRadioButton) radioGroup = "radgrp" + std::to_string(number);
    if (control.controlKind == kPopUp) WritePopUpOptions(writer, control.items);
    writer.EndElement(element.element);
    if (labelAfter) WriteLabel(writer, id, control.label);
    writer.EndElement("div");
  }
}

// The users whose signatures of the report still cover its content in this document.
void WriteSignatures(XMLWriter& writer, CXDataFile& file) {
  // The element is written even when no signature counts, so a reader finds it empty rather than
  // absent.
  writer.StartElement("signatures");
  for (const std::string& user : SignedUsersOf(file, false))
    writer.WriteText("user", user.data(), std::int32_t(user.size()));
  writer.EndElement("signatures");
}

std::uint16_t SettingFlags(CXDataFile& file) {
  const std::string header = file.GetStringResource(kReportHeaderType, 0);
  // The flags take bytes 8 and 9, after four 16-bit values. A missing or shorter header counts as
  // no flags: standard settings are offered, but no period select.
  if (header.size() < 10) return 0;
  // The high byte comes first: 0x01 0x02 gives 0x0102, one period and no condense choices. The
  // casts keep a char above 0x7F from being sign-extended into the other bits.
  return std::uint16_t((std::uint8_t(header[8]) << 8) | std::uint8_t(header[9]));
}

// ---- The folder walk ----

struct ListingWalk {
  // The walk passes this record through a void pointer, so the callback's cast must name the same
  // type. The writer is borrowed from CommandList and has to outlive the walk.
  XMLWriter* writer;
  FourCharCode type;
  // Empty means a full listing with folder elements. Otherwise just the matching files are
  // written, without the folders around them.
  std::string nameFilter;
};

bool ListPluginsCallback(void* context, CFileSpec* entry, int depth, bool isFolder) {
  auto& walk = *static_cast<ListingWalk*>(context);
  XMLWriter& writer = *walk.writer;
  const std::string name = entry->path + entry->nameOffset;
  // Names beginning with '~' are passed over; for a folder this leaves out its contents too.
  if (name.empty() || name[0] == '~') return true;
  if (isFolder) {
    if (walk.nameFilter.empty()) {
      writer.attributes.Add("name", name);
      writer.StartElement("folder");
    }
    // The callback hands itself on with the same context, so files in subfolders meet the same
    // type and name tests. Folder elements are opened and closed around this call, which keeps the
    // nesting right.
    ForEachFileInFolder(context, entry, depth, depth, &ListPluginsCallback);
    if (walk.nameFilter.empty()) writer.EndElement("folder");
    return true;
  }
  const FourCharCode type = entry->GetFileType();
  // A reports listing accepts two file types; a forms listing accepts exactly the one asked for.
  if (type != walk.type && !(walk.type == kCustomReport && type == kStandardReport)) return false;
  if (!walk.nameFilter.empty()) {
    Str255 pascalName, filter;
    StringToPStr(name, pascalName);
    StringToPStr(walk.nameFilter, filter);
    // PStrMatch gives 0 for a match and compares length-prefixed strings, hence the two
    // conversions.
    if (PStrMatch(pascalName, filter) != 0) return false;
  }
  const char* element = walk.type == kCustomReport ? "report" : "form";
  writer.StartElement(element);
  writer.WriteString("name", name.c_str());
  // The settings form needs both a name filter and a custom report. A standard report found by
  // name gets its name element and nothing more.
  if (!walk.nameFilter.empty() && type == kCustomReport) WriteReportSettingsForm(writer, entry->path);
  writer.EndElement(element);
  return false;
}

void WalkPlugInFolder(ListingWalk& walk, PlugInFolder which) {
  CFileSpec folder = PlugInFolderSpec(which);
  // An unknown form type lists nothing (files of unknown extensions are of type 0 too).
  if (folder.IsEmpty() || walk.type == 0) return;
  ForEachFileInFolderLocked(&walk, &folder, 0, 1, &ListPluginsCallback);
}

}  // namespace

// "Rate: per cent" gives "Rate", while "From:" gives "From_", because a colon at the very end does
// not cut the label. "2nd Year" gives "_nd_Year", as a digit may not come first. Different labels
// can end in the same id: "A b" and "A_b" both give "A_b". An empty label gives an empty id.
std::string ControlIdFromLabel(std::string_view label) {
  std::string id;
  for (std::size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    if (c == ':' && i + 1 < label.size()) break;
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    id += letter || c == '_' || (digit && i > 0) ? c : '_';
  }
  return id;
}

void WriteReportSettingsForm(XMLWriter& writer, const std::string& path) {
  CXDataFile file(path.c_str());
  const OSErr opened = file.ReadResourceMap(kCustomReport);
  // The error goes into the listing as an element of this report, so one unreadable file does not
  // end the whole listing.
  if (opened != noErr) {
    writer.WriteInt("error", opened);
    file.Close();
    return;
  }
  // Signatures and flags are read from the open resource map, so both must come before Close.
  // LoadReportFile then works from the path.
  WriteSignatures(writer, file);
  const std::uint16_t flags = SettingFlags(file);
  file.Close();
  CReportDocument report;
  // A failed load may have left some controls behind; they are dropped, and the form falls back on
  // what the header flags allow.
  if (LoadReportFile(path, report) != noErr) report.customControls.clear();
  const std::vector<CCustomControl>& controls = report.customControls;
  // Returns before the period settings as well: without custom controls and standard settings, a
  // report has no controls element even if a period flag is set.
  if (controls.empty() && (flags & kSettingNoStandardSettings)) return;
  writer.StartElement("controls");
  if (!(flags & kSettingNoStandardSettings)) WriteStandardSettings(writer, flags);
  if (!(flags & kSettingNoPeriodControls)) WritePeriodSettings(writer, flags);
  WriteCustomControls(writer, controls);
  writer.EndElement("controls");
}

// Returns true on failure too; the outcome reaches the caller through Reply or ReplyWithFile.
bool CShellApp::CommandList(const AssociativeList& parameters) {
  SetUpPlugInFolders();
  Owned<CTextFile> file(MakeTempFile(MakeFourCharCode("XML ")));
  if (!file) {
    Reply(false, "could not make the listing file", "");
    return true;
  }
  // Copied while the file is open, as the reply needs the path after Close.
  const std::string path = file->GetPath();
  {
    // The inner block ends the writer's life before the file it writes to is closed.
    XMLWriter writer(file.get(), true, true, true);
    const std::string folder = parameters.Lookup("folder");
    std::string filter = parameters.Lookup("filter");
    if (filter.empty()) filter = "all";
    // "all", or no filter, selects both folders. A word other than the three known ones selects
    // neither and gives an empty plugins element.
    const bool user = filter == "user" || filter == "all";
    const bool standard = filter == "standard" || filter == "all";
    if (folder == "reports") {
      ListingWalk walk{&writer, kCustomReport, parameters.Lookup("name")};
      writer.attributes.Add("type", "crep");
      writer.StartElement("plugins");
      if (user) WalkPlugInFolder(walk, PlugInFolder::CustomReports);
      if (standard) WalkPlugInFolder(walk, PlugInFolder::StandardReports);
      writer.EndElement("plugins");
    } else if (folder == "forms") {
      std::string type = parameters.Lookup("type");
      if (type.empty()) type = "invc";
      // A type that is not recognised comes back as 0, and WalkPlugInFolder then lists nothing.
      ListingWalk walk{&writer, FileTypeFromExtension(type), ""};
      writer.attributes.Add("type", FileTypeExtension(walk.type));
      writer.StartElement("plugins");
      if (user) WalkPlugInFolder(walk, PlugInFolder::CustomForms);
      if (standard) WalkPlugInFolder(walk, PlugInFolder::StandardForms);
      writer.EndElement("plugins");
    }
  }
  file->Close();
  // Sent after Close, so that the receiver finds the listing complete.
  ReplyWithFile(path);
  return true;
}
