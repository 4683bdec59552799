/*
 * Runs the Welcome window: its recent documents, its large buttons and its message address. Setup
 * registers the window and fills the list unless the preference hides it; Before then selects the
 * first row and sets the web address. Clicks and letter keys meet in ItemHit, which looks the item
 * up in kButtons. Rows, list nodes and the stored recent entries must stay in step, so a removal
 * or move changes the stored list first and then rebuilds mRows from it. Dawdle closes the window
 * once a document is open.
 */
#include "enquiry/analysiswin/welcome_window.h"

#include <filesystem>

#include "dialogs/preview_links.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/recent_documents.h"
#include "documents/service_addresses.h"
#include "controls/web_view.h"
#include "enquiry/analysiswin/document_drop.h"
#include "enquiry/analysiswin/single_window.h"
#include "foundation/app_flags.h"
#include "foundation/process_state.h"
#include "dialogs/hier_list_pane.h"
#include "platform/window/resources.h"
#include "platform/window/window_system.h"
#include "shell/program_version.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/gdi_drawing.h"
#include "ui/framework/drop_target.h"
#include "ui/framework/file_dialogs.h"
#include "ui/framework/window.h"

namespace {

// Set by Setup and cleared by Dispose; it is how OpenWelcomeWindow finds a window that is already
// open.
CWelcome* sWelcome = nullptr;
// The one highlighted button, or null. It is shared by all the buttons so that entering one can
// clear the other.
CMouseoverPane* sHovered = nullptr;
const ProcessStateReset kReset([] {
  sWelcome = nullptr;
  sHovered = nullptr;
});

constexpr std::int32_t kDeleteCommand = 3010;
// The button of a hovered recent document that takes it off the list.
constexpr int kRemoveButtonIcon = 3005, kRemoveButtonPressedIcon = 3006;
constexpr COLORREF kHighlight = RGBColour(51, 102, 204);

bool IsDocumentFile(const std::string& path) {
  // With an error code, a path that cannot be examined counts as no document instead of throwing.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  CFileSpec spec;
  spec.SetPath(path.c_str());
  const FourCharCode type = spec.GetFileType();
  return type == MakeFourCharCode("BVD8") || type == MakeFourCharCode("BVD7") || type == MakeFourCharCode("BVD6") || type == MakeFourCharCode("BVA5");
}

std::string DisplayName(const std::string& path) {
  CFileSpec spec;
  spec.SetPath(path.c_str());
  return spec.GetNameString();
}

// Points into the document-independent preference bytes or is null, so callers must test it.
// Nonzero means hidden, the opposite of the C_RECENT check box.
unsigned char* HideRecentsFlag() {
  const PrefKeyInfo* key = FindPrefKey(MakeFourCharCode("hide"));
  return key && gGlobal ? &gGlobal->Preferences()[key->offset] : nullptr;
}

std::string EncodeQuery(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    // Unsigned, because a negative char is not valid for isalnum and would give a wrong index into
    // kHex. A space, byte 0x20, becomes "%20".
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '.' || c == '-' || c == '_') encoded += c;
    else encoded += {'%', kHex[byte >> 4], kHex[byte & 15]};
  }
  return encoded;
}

// The large buttons: their key letter, the link they follow or the command they send.
struct Button {
  std::int16_t item;
  char key;
  // Empty when the button sends a command instead; ItemHit tries the link first.
  const char* link;
  // 0 when the button follows a link.
  std::int32_t command;
  const char* title;
};
constexpr Button kButtons[] = {
    {CWelcome::X_TUTORIAL, 'T', "tuto", 0, "Tutorial"},   {CWelcome::X_SAMPLE, 'S', "samp", 0, "Sample Company"},
    {CWelcome::X_READ, 'M', "", 1014, "Manual"},          {CWelcome::X_NEW, 'N', "", 2, "New Document"},
    {CWelcome::X_OPEN, 'O', "", 3, "Open Another..."},    {CWelcome::X_CONNECT, 'C', "", 10, "Connect to Server..."},
};

}  // namespace

std::vector<WelcomeRecentRow> WelcomeRecentRows(const std::vector<std::string>& entries) {
  std::vector<WelcomeRecentRow> rows;
  for (std::size_t n = 0; n < entries.size(); ++n) {
    const std::string& path = entries[n];
    // Tested before IsDocumentFile, so a path beginning with two backslashes is dropped without a
    // look at the disk.
    if (path.rfind("\\\\", 0) == 0) continue;
    const bool server = IsServerEntry(path);
    if (!server && !IsDocumentFile(path)) continue;
    // The entry number counts skipped entries too: if the second of three entries is left out, the
    // rows carry entries 1 and 3.
    rows.push_back({DisplayName(path), path, server, n + 1});
  }
  return rows;
}

std::string WelcomeMessageAddress(const std::string& host, const std::string& country, const std::string& version) {
  if (host.empty()) return {};
  return host + "/motd/v9/?loc=" + EncodeQuery(country.substr(0, 3)) + "&vers=" + EncodeQuery(version);
}


// ---- The large buttons ----

void CMouseoverPane::Draw(const Rect&) {
  CWindowDC* dc = Dc();
  if (!dc) return;
  if (hovered) {
    SetForeColour(kHighlight, 0.15f);
    FillRect(frame);
  }
  SetForeColour(RGBColour(128, 128, 128), 1.0f);
  FrameRect(frame);
  SetForeColour(RGBColour(0, 0, 0), 1.0f);
  dc->SelectFont(StandardFont());
  const Rect text{frame.left + 6, frame.top + (frame.Height() - 18) / 2, frame.right - 6, frame.bottom - 4};
  DrawText(title.data(), std::int16_t(title.size()), text, 'C');
  UseDefaultColour();
}

void CMouseoverPane::AdjustCursor(Point point, const CRegion* region) {
  // Repaints only when the pointer reaches a different button, not on each cursor update.
  if (sHovered != this) {
    if (sHovered) {
      sHovered->hovered = false;
      sHovered->Refresh();
    }
    sHovered = this;
    hovered = true;
    Refresh();
  }
  CPane::AdjustCursor(point, region);
}

bool CMouseoverPane::DoClick(Point, const CMachineEvent&) {
  // The highlight is cleared before the command goes out, and the pane is not used after
  // DoCommand, which may run a whole link or command.
  hovered = false;
  if (sHovered == this) sHovered = nullptr;
  Refresh();
  if (supervisor) supervisor->DoCommand(std::int32_t(item | kItemHitBit));
  return true;
}

// ---- The window ----

std::string CWelcome::ButtonLink(std::int16_t item) {
  for (const Button& button : kButtons)
    if (button.item == item) return button.link;
  return {};
}

std::int32_t CWelcome::ButtonCommand(std::int16_t item) {
  for (const Button& button : kButtons)
    if (button.item == item) return button.command;
  return 0;
}

CPane* CWelcome::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item == L_RECENTS) {
    mList = new CHierNavListPane;
    mList->SetupNavigator(window, this, this, spec.bounds, item);
    // The recent documents can be taken off the list (the hovered row's button, or Delete
    // for the highlighted one) and dragged into another order.
    mList->recentItemsMode = mList->hoverButtonMode = mList->dragReorderMode = true;
    mList->hoverImage = LoadIconImage(kRemoveButtonIcon);
    mList->hoverPressedImage = LoadIconImage(kRemoveButtonPressedIcon);
    // The list reports rows from 1, while MoveRow and mRows count from 0.
    mList->onMove = [this](std::int32_t from, std::int32_t to) { MoveRow(from - 1, to - 1); };
    return mList;
  }
  // Relies on the six button items having consecutive numbers, X_TUTORIAL to X_CONNECT.
  if (item >= X_TUTORIAL && item <= X_CONNECT) {
    auto* button = new CMouseoverPane;
    button->InitPane(window, this, std::int16_t(spec.bounds.Width()), std::int16_t(spec.bounds.Height()),
                     spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
    button->item = item;
    for (const Button& each : kButtons)
      if (each.item == item) button->title = each.title;
    button->wantsClicks = true;
    return button;
  }
  return CForm::InstallListPane(spec, item);
}

void CWelcome::FillList() {
  mRows = WelcomeRecentRows(RecentDocumentsList());
  // Tells ItemHit that showing the list again needs no new fill.
  mFilled = true;
  if (!mList) return;
  mList->nodes.Clear();
  // One node for each row in the same order, so a node's position is also its index in mRows.
  for (const WelcomeRecentRow& row : mRows)
    mList->nodes.NewNavNode(1, row.text, 0, 0, std::int32_t(L_RECENTS | kItemHitBit));
  mList->NodesChanged();
  mList->Refresh();
}

void CWelcome::ShowList(bool shown) {
  for (std::int16_t item : {L_RECENTS, B_OPENRECENT}) {
    if (shown) ShowItem(item);
    else HideItem(item);
  }
}

std::int32_t CWelcome::SelectedRow() const {
  if (!mList || !mList->SelectedNode()) return -1;
  // Nodes count from 1 and rows from 0, so the distance from Node(1) is the row: the second node
  // gives 1.
  return std::int32_t(mList->SelectedNode() - &mList->nodes.Node(1));
}

void CWelcome::Setup(void*) {
  sWelcome = this;
  RegisterDropTarget();
  SetTextString(T_VERSION, std::string("Version ") + ProgramVersionNumber() + " — Linux");
  const unsigned char* hide = HideRecentsFlag();
  const bool hidden = hide && *hide;
  // A hidden list is not filled, which spares the file checks until C_RECENT is turned on.
  if (!hidden) FillList();
  ShowList(!hidden);
  SetChecked(C_RECENT, !hidden);
}

bool CWelcome::Before(void* parameter) {
  if (mList && mList->nodes.Count() > 0) {
    mList->selection.SelectRow(0, false, true);
    mList->BecomeTarget();
  }
  // Nothing was clicked: this sets Open Recent to match the selection, also when the list is empty
  // or hidden.
  ItemHit(L_RECENTS);
  if (auto* web = dynamic_cast<CWebView*>(GetPane(X_WEB))) {
    const char letter = gGlobal ? gGlobal->CountryLetter() : 0;
    // A letter of 0 gives an empty country, not a string holding a null character.
    const std::string country = letter ? std::string(1, letter) : std::string();
    web->address = WelcomeMessageAddress(WelcomeMessageHost(), country, ProgramVersionNumber());
    // Without a message to show the space stays empty.
    if (web->address.empty()) HideItem(X_WEB);
  }
  return CForm::Before(parameter);
}

void CWelcome::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  // Items that are not large buttons give an empty link and command 0, and so reach the switch
  // below.
  const std::string link = ButtonLink(item);
  if (!link.empty()) return FollowReportLink(link, nullptr);
  if (const std::int32_t command = ButtonCommand(item)) {
    if (gApplication) gApplication->DoCommand(command);
    return;
  }
  switch (item) {
    case L_RECENTS:
      if (SelectedRow() < 0) DisableItem(B_OPENRECENT);
      else EnableItem(B_OPENRECENT);
      break;
    case C_RECENT: {
      const bool shown = IsSet(C_RECENT);
      if (unsigned char* hide = HideRecentsFlag()) *hide = shown ? 0 : 1;
      SaveGlobalPreferences();
      // Filled at most once from here; later changes refill the list through RemoveRow.
      if (shown && !mFilled) FillList();
      ShowList(shown);
      break;
    }
    default:
      break;
  }
}

// Open Recent opens the chosen document; the window stays until the document is open.
void CWelcome::HitDefaultButton() {
  const std::int32_t row = SelectedRow();
  if (row >= 0 && std::size_t(row) < mRows.size() && gApplication) {
    const WelcomeRecentRow& chosen = mRows[std::size_t(row)];
    if (chosen.server) {
      // A server entry may carry text before a tab; only what follows the tab is saved as its
      // address.
      const std::size_t tab = chosen.path.find('\t');
      SaveRecentServerDocument(chosen.text, tab == std::string::npos ? chosen.path : chosen.path.substr(tab + 1));
    }
    // The entry's Open Recent command opens it.
    gApplication->DoCommand(kFirstRecentCommand + std::int32_t(chosen.entry) - 1);
  }
}

void CWelcome::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  const char upper = char(std::toupper(static_cast<unsigned char>(character)));
  // W is swallowed here: neither a button nor CForm gets it.
  if (upper == 'W') return;
  for (const Button& button : kButtons) {
    if (button.key != upper) continue;
    ItemHit(button.item);
    return;
  }
  CForm::DoKeyDown(character, event);
}

void CWelcome::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // With no row selected this passes -1, which RemoveRow ignores.
  if (command == kDeleteCommand) return RemoveRow(SelectedRow());
  if (command == kHoverButtonCommand && mList) return RemoveRow(mList->HoverButtonRow());
  CForm::DoCommand(command, a, b);
}

void CWelcome::RemoveRow(std::int32_t row) {
  if (row < 0 || row >= static_cast<std::int32_t>(mRows.size())) return;
  RemoveRecentDocument(mRows[static_cast<std::size_t>(row)].path);
  // Rebuilds all rows, because the entries after the removed one have moved up.
  FillList();
  // Keeps the selection in place, or on the new last row: removing row 2 of three selects min(2,
  // 1) = 1.
  if (mList && !mRows.empty()) mList->selection.SelectRow(std::min<std::int32_t>(row, std::int32_t(mRows.size()) - 1), false, true);
  ItemHit(L_RECENTS);
}

void CWelcome::MoveRow(std::int32_t from, std::int32_t to) {
  if (from < 0 || to < 0 || from >= static_cast<std::int32_t>(mRows.size()) ||
      to >= static_cast<std::int32_t>(mRows.size()))
    return;
  // Rows leave out some entries: the entry moves to where the target row's entry stands.
  MoveRecentDocument(mRows[static_cast<std::size_t>(from)].path, mRows[static_cast<std::size_t>(to)].entry);
  // Only mRows is rebuilt: the list has already moved its own node, and the entry numbers must
  // follow.
  mRows = WelcomeRecentRows(RecentDocumentsList());
}

// The window gives way once a document is open.
void CWelcome::Dawdle(std::uint32_t& wantedTicks) {
  // An open document shows as a non-null gFileSys. Close may end the form, so nothing follows it.
  if (gFileSys) return (void)Close(false);
  CForm::Dawdle(wantedTicks);
}

bool CWelcome::AcceptDrag(CDropTarget& target, WParam, Point) {
  return target.Data() && !DroppedDocument(*target.Data()).empty();
}

void CWelcome::DropData(CDropTarget& target) {
  if (target.Data()) QueueFileToOpen(DroppedDocument(*target.Data()));
}

void CWelcome::Dispose() {
  // The test keeps the reference if it belongs to another window.
  if (sWelcome == this) sWelcome = nullptr;
  sHovered = nullptr;
  CForm::Dispose();
}

CWelcome* WelcomeWindow() { return sWelcome; }

CWelcome* OpenWelcomeWindow() { return FrontOrOpenWindow(sWelcome, kWelcomeForm); }

void CloseWelcomeWindow() {
  if (sWelcome) sWelcome->Close(false);
}
