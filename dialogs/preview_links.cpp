/*
 * Reads a link's text into a route and carries it out through the installed ReportLinkActions.
 * FollowHotRect takes a clicked rectangle and either hands its text to FollowReportLink or asks
 * the actions for a selection of its records. FollowReportLink runs a command, or evaluates a
 * drill-down into a selection. Selections from both paths end in OpenSelection, which hands them
 * on or disposes of them. The installed actions and the own-page flag are shared by the whole
 * process, so the actions must be installed before a link can do anything.
 */
#include "dialogs/preview_links.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "foundation/process_state.h"
#include "output/spool_reader.h"
#include "records/selection.h"

namespace {

// Not owned: nothing here deletes it, so the installed object must stay alive until another or
// null is installed.
ReportLinkActions* sActions = nullptr;
const ProcessStateReset kResetActions([] { sActions = nullptr; });

// Table numbers of the record sets and drill-downs.
enum : std::int16_t { kAccountTable = 0, kLedgerTable = 1, kDepartmentTable = 3, kTransactionTable = 5,
                      kDetailTable = 6, kNameTable = 10, kProductTable = 13, kJobTable = 15, kJobSheetTable = 18,
                      kAssetTable = 20, kAssetCategoryTable = 21 };
// The windows they open.
enum : std::int32_t { kAccountEnquiry = 12500, kTransactionsList = 2007, kDetailLines = 12517,
                      kCustomerSales = 12531, kItemSales = 12530, kJobsList = 12521, kJobSheetItems = 12515 };

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // The length test comes first because std::equal reads as many characters of text as the prefix
  // has. The casts matter because std::tolower is undefined for negative char values.
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

bool TakesWholeRest(const std::string& code) {
  // In these codes "~" is ordinary text: "form:a~b" keeps "a~b" and gets no argument two.
  return code == "form" || code == "revl" || code == "samp" || code == "shel" || code == "tuto";
}

// Cut before an incomplete UTF-8 sequence at the end.
void TrimPartialSequence(std::string& text) {
  // Steps back over continuation bytes, so that lead ends just past the last byte that can start a
  // character.
  std::size_t lead = text.size();
  while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return;
  const auto c = static_cast<unsigned char>(text[lead - 1]);
  // The lead byte tells how long its sequence should be. For "ab" followed by C3 it wants 2 bytes
  // and finds 1, so the text is cut back to "ab".
  const std::size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (text.size() - (lead - 1) < want) text.resize(lead - 1);
}

void Dispose(CSelection* selection) {
  if (selection) selection->Dispose();
}

// A record set or drill-down selection, by its table; takes the selection.
void OpenSelection(ReportLinkActions& actions, CSelection* selection, const std::string& code, bool single) {
  switch (selection->TableNumber()) {
    case kTransactionTable:
      // Without a code, the record itself opens only when single is set and the selection holds
      // exactly one; otherwise the list opens.
      if (code == "vwtr" || (code.empty() && single && selection->Count() == 1)) return actions.OpenRecord(selection);
      Dispose(selection);
      return actions.RunAppCommand(kTransactionsList);
    case kDepartmentTable:
      if (code == "vwde") return actions.OpenRecord(selection);
      break;
    case kNameTable:
      if (code == "vwna") return actions.OpenRecord(selection);
      if (code == "hist") return actions.ShowNameHistory(selection);
      if (code.empty() || code == "cuen") {
        Dispose(selection);
        return actions.RunAppCommand(kCustomerSales);
      }
      // A code meant for another table opens nothing here, whereas transactions, jobs and job
      // sheets fall back to their list.
      break;
    case kProductTable:
      if (code == "vwpr") return actions.OpenRecord(selection);
      if (code.empty() || code == "pren") {
        Dispose(selection);
        return actions.RunAppCommand(kItemSales);
      }
      break;
    case kJobTable:
      if (code == "vwjb") return actions.OpenRecord(selection);
      Dispose(selection);
      return actions.RunAppCommand(kJobsList);
    case kJobSheetTable:
      if (code == "vwjs" || (code.empty() && single && selection->Count() == 1)) return actions.OpenRecord(selection);
      Dispose(selection);
      return actions.RunAppCommand(kJobSheetItems);
    case kAssetTable:
      if (code == "vwas") return actions.OpenRecord(selection);
      break;
    case kAssetCategoryTable:
      if (code == "vwac") return actions.OpenRecord(selection);
      break;
    case kAccountTable:
    case kLedgerTable:
      Dispose(selection);
      return actions.RunAppCommand(kAccountEnquiry);
    case kDetailTable:
      Dispose(selection);
      return actions.RunAppCommand(kDetailLines);
    default:
      break;
  }
  Dispose(selection);
}

}  // namespace

// The default shows nothing but still owns the selection, so it has to release it. An override
// takes over that duty.
void ReportLinkActions::ShowNameHistory(CSelection* selection) { Dispose(selection); }

bool IsKnownLinkScheme(const std::string& text) {
  static constexpr std::array<std::string_view, 15> kSchemes = {
      "brantovale://", "http://", "aim:", "ftp://", "mailto:", "https://", "tel:", "fax:",
      "gtalk:", "skype:", "sms:", "msnim:", "webcal://", "ymsgr:", "callto:"};
  return std::any_of(kSchemes.begin(), kSchemes.end(),
                     [&](std::string_view scheme) { return StartsWithNoCase(text, scheme); });
}

LinkCommandParts SplitLinkCommand(const std::string& command) {
  LinkCommandParts parts;
  std::string text = command;
  // An opening quote also takes off the last character, which is expected to be the closing quote.
  // A lone quote leaves an empty text.
  if (!text.empty() && text[0] == '"') text = text.substr(1, text.size() >= 2 ? text.size() - 2 : 0);
  parts.code = text.substr(0, 4);
  if (text.size() <= 4 || text[4] != ':') {
    // Without a colon right after the code there is no argument one, and text between the code and
    // "~" is dropped: "vwtr~tip" gives "vwtr" and "tip".
    const std::size_t tilde = text.find('~', std::min<std::size_t>(4, text.size()));
    if (tilde != std::string::npos) parts.argumentTwo = text.substr(tilde + 1);
    return parts;
  }
  std::string rest = text.substr(5);
  const std::size_t tilde = TakesWholeRest(parts.code) ? std::string::npos : rest.find('~');
  if (tilde != std::string::npos) {
    // Argument two has to be copied before the resize cuts it off.
    parts.argumentTwo = rest.substr(tilde + 1);
    rest.resize(tilde);
    TrimPartialSequence(rest);
  }
  parts.argumentOne = rest;
  return parts;
}

ReportLinkRoute RouteReportLink(const std::string& link, const std::string* coach) {
  ReportLinkRoute route;
  if (link.empty()) return route;
  if (link.rfind("[]", 0) == 0 || link[0] != '[') {
    if (IsKnownLinkScheme(link)) {
      route.kind = ReportLinkRoute::kURL;
      route.command.code = "oURL";
      route.command.argumentOne = link;
      return route;
    }
    const std::string command = link.rfind("[]", 0) == 0 ? link.substr(2) : link;
    if (command.empty()) {
      route.kind = ReportLinkRoute::kMalformed;
      return route;
    }
    route.kind = ReportLinkRoute::kCommand;
    route.command = SplitLinkCommand(command);
    if (coach) route.command.argumentTwo = *coach;
    return route;
  }
  // A drill-down: "[specifier]" and what follows it.
  std::size_t close = 1;
  while (close < link.size() && !(link[close] == ']' && link[close - 1] != '\\')) ++close;
  route.kind = ReportLinkRoute::kDrillDown;
  // With no closing bracket, close equals the length of the text, so all of it becomes the
  // specifier and nothing follows. A "]" after a backslash does not end the specifier.
  route.selection = link.substr(0, std::min(close + 1, link.size()));
  const std::string rest = close + 1 < link.size() ? link.substr(close + 1) : std::string();
  if (rest.size() >= 4 && rest.find('@') == std::string::npos) {
    route.command = SplitLinkCommand(rest);
  } else {
    route.remaining = rest;
  }
  if (coach && route.command.argumentTwo.empty()) route.command.argumentTwo = *coach;
  return route;
}

bool WorksWithoutDocument(const std::string& code) {
  static constexpr std::array<std::string_view, 10> kCodes = {"beep", "conn", "null", "oURL", "odoc",
                                                              "revl", "shel", "soft", "tuto", "uman"};
  return code.empty() || std::find(kCodes.begin(), kCodes.end(), code) != kCodes.end();
}

void InstallReportLinkActions(ReportLinkActions* actions) { sActions = actions; }
ReportLinkActions* InstalledReportLinkActions() { return sActions; }

void FollowReportLink(const std::string& link, const std::string* coach) {
  ReportLinkActions* actions = sActions;
  if (!actions) return;
  const ReportLinkRoute route = RouteReportLink(link, coach);
  switch (route.kind) {
    case ReportLinkRoute::kNothing: return;
    case ReportLinkRoute::kMalformed: return actions->Alert("Sorry, the link is not specified properly");
    case ReportLinkRoute::kURL: return actions->RunLinkCommand(route.command);
    case ReportLinkRoute::kCommand:
      if (!WorksWithoutDocument(route.command.code) && !actions->DocumentOpen()) return;
      return actions->RunLinkCommand(route.command);
    case ReportLinkRoute::kDrillDown: {
      // This holds for every drill-down, even one followed by a code that works without a
      // document.
      if (!actions->DocumentOpen()) return;
      std::string remaining;
      CSelection* selection = actions->Select(route.selection, remaining);
      if (!selection) {
        // The alert appears only when the link held nothing else to act on. With a command, that
        // command still runs without a selection; with other text left over, nothing happens.
        if (route.command.code.empty() && route.remaining.empty() && remaining.empty())
          return actions->Alert("Sorry, the link is not specified properly");
        if (!route.command.code.empty()) actions->RunLinkCommand(route.command);
        return;
      }
      // Passing false for single means a bare drill-down to transactions opens the list even when
      // it finds just one.
      return OpenSelection(*actions, selection, route.command.code, false);
    }
  }
}

void FollowHotRect(const CHotRect& hot, bool controlHeld) {
  ReportLinkActions* actions = sActions;
  if (!actions || !actions->DocumentOpen()) return;
  // Table -1 marks a rectangle that carries a link text instead of records.
  if (hot.table == -1) {
    if (actions->ModalLevelActive()) return;
    // An empty coach is passed as null, because even an empty string would replace the command's
    // own argument two.
    return FollowReportLink(hot.target, hot.clickCoach.empty() ? nullptr : &hot.clickCoach);
  }
  if (hot.records.empty()) return;
  // One transaction or job sheet opens without the list; every other set needs no modal level.
  if (actions->ModalLevelActive() && hot.table != kTransactionTable && hot.table != kJobSheetTable) return;
  CSelection* selection = actions->RecordSet(hot.table, hot.records);
  if (!selection) return;
  // The empty code selects each table's default action. Holding Control clears single, so a set of
  // one transaction opens the list instead of the record.
  OpenSelection(*actions, selection, std::string(), !controlHeld);
}

namespace {
bool sOwnPageLink = false;
}  // namespace

bool FollowingOwnPageLink() { return sOwnPageLink; }

// The earlier value is saved before the flag changes, so scopes can nest: an inner false inside an
// outer true gives true again when it ends.
StOwnPageLink::StOwnPageLink(bool own) : mEarlier(sOwnPageLink) { sOwnPageLink = own; }

StOwnPageLink::~StOwnPageLink() { sOwnPageLink = mEarlier; }
