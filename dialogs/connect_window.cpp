/*
 * Runs the modal window in which the user picks a server or logs in to a document, and hands the
 * answers to its caller. Before fills the items from the global preferences; the chosen method
 * then decides which items show and whether servers are looked for on the local network. After
 * writes the server, port and choices back to the preferences and the login into one process-wide
 * record. The functions that open the window wipe that record first and remove the password from
 * it once copied. The entries, rows and highlights of the server list run in parallel and must
 * change together.
 */
#include "dialogs/connect_window.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "dialogs/rollback_window.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/app_flags.h"
#include "foundation/failure.h"
#include "foundation/process_state.h"
#include "platform/credential_store.h"
#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "server/connect_to_server.h"
#include "ui/framework/control.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "ui/framework/x_window.h"

namespace {

// Items of F_CONNECT.
enum : std::int16_t {
  // These are the form's item numbers, counted from 1 without gaps, so a name added or removed in
  // the middle renumbers all that follow.
  L_CLOUD = 1, L_LIST, T_LOCAL, B_OK, B_CANCEL, T_CONNECT, E_SERVER, T_PORT, E_PORT, T_USERNAME, E_USERNAME,
  T_PASSWORD, C_SHOW, E_PASSWORD, C_KEYCHAIN, C_READONLY, B_OPTIONS, X_BIG, X_SMALL, M_METHOD, X_NOLOGIN,
  B_UPLOAD, B_RECENT, C_USESSL, C_BVNOW, T_BVNOW, B_ACTION, T_FORGOT, T_BVNOWHELP, C_IPV4ONLY
};

constexpr std::initializer_list<std::int16_t> kManualItems = {T_CONNECT, E_SERVER, T_PORT, E_PORT, C_USESSL};
constexpr std::initializer_list<std::int16_t> kLoginItems = {E_PASSWORD, T_PASSWORD, E_USERNAME, T_USERNAME};
constexpr std::int16_t kStandardPort = 6674;
// Limits in bytes, not characters: an accented letter takes two or more of them in UTF-8.
constexpr std::size_t kUserNameBytes = 31, kPasswordBytes = 32, kServerBytes = 63, kRowTextBytes = 255;

ConnectionAnswers sAnswers;
std::string sDocumentName;

void WipeAnswers() {
  // Overwritten before the record is replaced, because assigning a new string need not erase the
  // old characters from memory.
  OPENSSL_cleanse(sAnswers.password.data(), sAnswers.password.size());
  sAnswers = ConnectionAnswers();
}
const ProcessStateReset kResetConnectionAnswers([] {
  WipeAnswers();
  sDocumentName.clear();
});

// The global preferences the window reads and remembers, by their keys.
const PrefKeyInfo& Key(const char (&key)[5]) {
  const PrefKeyInfo* info = FindPrefKey(MakeFourCharCode(key));
  // Keys are four characters long, trailing space included, as in "ssl ". An unknown key or one
  // without a place in the block stops here instead of reaching some other preference.
  if (!info || info->offset < 0) BV_FAIL("preference key missing");
  return *info;
}
PreferencesBlock Prefs() { return PreferencesOf(*gGlobal); }
std::string PrefText(const char (&key)[5]) {
  const PrefKeyInfo& info = Key(key);
  return Prefs().Text(std::size_t(info.offset), std::size_t(info.size));
}
void SetPrefText(const char (&key)[5], const std::string& text, std::size_t most) {
  const PrefKeyInfo& info = Key(key);
  // The smaller of the preference's own size and the caller's limit plus one is passed, so a limit
  // of 63 asks for at most 64 bytes and a large limit cannot widen the slot.
  Prefs().SetText(std::size_t(info.offset), std::min(std::size_t(info.size), most + 1), text);
}
bool PrefBoolean(const char (&key)[5]) { return Prefs().Boolean(std::size_t(Key(key).offset)); }
void SetPrefBoolean(const char (&key)[5], bool value) { Prefs().SetBoolean(std::size_t(Key(key).offset), value); }
// The port is stored as a signed 16-bit number. Going through the unsigned type keeps high ports
// right: 40000 is stored as -25536 and read back as 40000.
std::int32_t PrefPort() { return std::uint16_t(Prefs().Short(std::size_t(Key("Port").offset))); }
void SetPrefPort(std::int32_t port) { Prefs().SetShort(std::size_t(Key("Port").offset), std::int16_t(std::uint16_t(port))); }

// The first bytes of text, not splitting a UTF-8 sequence.
std::string Cut(std::string text, std::size_t most) {
  if (text.size() <= most) return text;
  // The cut steps back while it would fall on a continuation byte. "aé" is three bytes; cut to 2
  // it would split the é, so the result is "a".
  std::size_t at = most;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  // Shrinking a string leaves the dropped bytes in its buffer, and the text may be a password, so
  // they are overwritten first.
  OPENSSL_cleanse(text.data() + at, text.size() - at);
  text.resize(at);
  return text;
}

}  // namespace

// Hands out the shared record itself: its contents change the next time the window runs or the
// answers are wiped.
ConnectionAnswers& LastConnectionAnswers() { return sAnswers; }

CPane* CConnectionForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_LIST) return CForm::InstallListPane(spec, item);
  mList = new CSessionList;
  mList->item = L_LIST;
  mList->InitPane(window, this, std::int16_t(spec.bounds.Width()), std::int16_t(spec.bounds.Height()), spec.bounds.left,
                  spec.bounds.top, spec.hSizing, spec.vSizing);
  // After InitPane, which starts every pane without clicks.
  mList->wantsClicks = true;
  return mList;
}

std::int32_t CConnectionForm::SelectedRow() const {
  if (!mList) return -1;
  const std::int32_t last = mList->LastHighlighted();
  // From the list's numbering, counted from 1, to an index into mEntries and the rows; a negative
  // result means that no row is chosen.
  return last - 1;
}

// Leaves at most one row highlighted; an index outside the list, such as -1, just clears the
// selection.
void CConnectionForm::SelectRow(std::int32_t row) {
  if (!mList) return;
  std::fill(mList->highlighted.begin(), mList->highlighted.end(), false);
  if (row >= 0 && row < std::int32_t(mList->highlighted.size())) mList->highlighted[std::size_t(row)] = true;
  RedrawList();
}

void CConnectionForm::RedrawList() {
  if (mList) mList->Refresh();
}

// The three lists grow together, so that one index serves them all.
void CConnectionForm::AppendRow(const std::string& entry, const std::string& text) {
  if (!mList) return;
  mEntries.push_back(entry);
  mList->rows.push_back(text);
  mList->highlighted.push_back(false);
}

void CConnectionForm::Dawdle(std::uint32_t& wantedTicks) {
  // The discovery threads fill their queues without a message: look again soon.
  constexpr std::uint32_t kDiscoveryLookTicks = 6;
  WantIdleIn(wantedTicks, kDiscoveryLookTicks);
  DrainDiscoveryQueues(
      [this](const DiscoveredService& service) {
        // Ctrl held lists every server, its address shown (a diagnostic aid).
        const bool diagnostic = gWindowSystem && gWindowSystem->GetAsyncKeyState(VK_CONTROL) < 0;
        AddDiscoveredServer(ServerRowOf(service), diagnostic);
      },
      [this](const std::string& instance) { RemoveDiscoveredServer(instance); });
}

void CConnectionForm::AddDiscoveredServer(const DiscoveredServerRow& row, bool diagnostic) {
  // A server may still be reported after the method has changed; it is then ignored.
  if (!mList || Method() != ConnectMethod::kLocalNetwork) return;
  std::string text = row.text;
  if (!diagnostic) {
    // A text that occurs within a row already shown is not added again, so a server reported
    // repeatedly keeps one row.
    for (const std::string& shown : mList->rows)
      if (shown.find(text) != std::string::npos) return;
  } else {
    // The entry's address and port ("\tA.B.C.D:port\t") are shown after the text.
    const std::size_t tab = row.entry.find('\t');
    const std::size_t end = row.entry.find('\t', tab + 1);
    if (tab != std::string::npos && end != std::string::npos) text += " " + row.entry.substr(tab + 1, end - tab - 1);
    text = Cut(text, kRowTextBytes);
  }
  AppendRow(row.entry, text);
  RedrawList();
  // The remembered server is selected again (the last row naming it).
  const std::string remembered = "\t" + PrefText("Serv") + ":" + std::to_string(PrefPort()) + "\t";
  // The remembered address is searched with the TABs around it, so port 667 does not match an
  // entry with port 6674.
  for (std::size_t i = mEntries.size(); i > 0; --i) {
    if (mEntries[i - 1].find(remembered) != std::string::npos) {
      SelectRow(std::int32_t(i - 1));
      break;
    }
  }
  // Treated like a click on the list: the selected row fills the fields and the OK button is
  // brought up to date.
  ItemHit(L_LIST);
}

void CConnectionForm::RemoveDiscoveredServer(const std::string& instance) {
  if (!mList || Method() != ConnectMethod::kLocalNetwork) return;
  for (std::size_t i = 0; i < mEntries.size(); ++i) {
    // The TAB after the name ends the match, so "Shop" does not remove "Shop 2". Removal does not
    // keep the order: taking B from A B C D leaves A D C.
    if (mEntries[i].find(instance + "\t") == std::string::npos) continue;
    // The last row moves into the hole, in both lists alike.
    mEntries[i] = mEntries.back();
    mEntries.pop_back();
    mList->rows[i] = mList->rows.back();
    mList->rows.pop_back();
    mList->highlighted[i] = mList->highlighted.back();
    mList->highlighted.pop_back();
    RedrawList();
    ItemHit(L_LIST);
    return;
  }
}

void CConnectionForm::ApplyListRow() {
  const std::int32_t row = SelectedRow();
  if (Method() != ConnectMethod::kLocalNetwork || row < 0) return;
  const std::string entry = mEntries[std::size_t(row)];
  // The last three characters of an entry are flags, so a shorter one has none to read. An entry
  // ending in "V1s" sets mRowVaulthaven, requires a login and uses TLS; a '0' in the middle means
  // no login.
  if (entry.size() < 3) return;
  mRowTLS = entry[entry.size() - 1] == 's';
  const bool loginRequired = entry[entry.size() - 2] != '0';
  mRowVaulthaven = entry[entry.size() - 3] == 'V';
  for (std::int16_t item : kLoginItems) loginRequired ? EnableItem(item) : DisableItem(item);
  if (!loginRequired) {
    SetTextString(E_USERNAME, "");
    SetTextString(E_PASSWORD, "");
  } else if (const std::string typed = GetTextString(E_USERNAME); typed.empty() || typed == PrefText("BNow")) {
    // Reached when the name field is empty or still holds the "BNow" preference; any other name
    // the user typed stays, together with its password. The flag decides which remembered name is
    // offered.
    const std::string user = Cut(PrefText(mRowVaulthaven ? "VHus" : "User"), kUserNameBytes);
    SetTextString(E_USERNAME, user);
    SelectItem(E_USERNAME);
    SetTextString(E_PASSWORD, "");
    // With a remembered name the password is what remains to be typed, so the selection moves on
    // to it.
    if (!user.empty()) SelectItem(E_PASSWORD);
  }
  const std::size_t tab = entry.find('\t');
  // A missing separator is passed on as npos, so the one test after these lines covers the TAB,
  // the colon and the closing TAB.
  const std::size_t colon = tab == std::string::npos ? tab : entry.find(':', tab + 1);
  const std::size_t end = colon == std::string::npos ? colon : entry.find('\t', colon + 1);
  if (end == std::string::npos) return;
  const std::string host = entry.substr(tab + 1, colon - tab - 1);
  const std::string port = entry.substr(colon + 1, end - colon - 1);
  SetTextString(E_SERVER, host);
  SetTextString(E_PORT, port);
  if (!DocumentLogin()) FillPasswordFromStore(Cut(host + ":" + port, 63));
}

void CConnectionForm::ShowItems(std::initializer_list<std::int16_t> list, bool shown) {
  for (std::int16_t item : list) shown ? ShowItem(item) : HideItem(item);
}

// There is no separate flag: whether C_SHOW is visible is the state of the options. Showing or
// hiding that item elsewhere would change what this answers.
bool CConnectionForm::OptionsShown() { return GetPane(C_SHOW)->shown; }

// The popup's item numbers are the values of ConnectMethod, so the menu order and the enumeration
// must agree.
ConnectMethod CConnectionForm::Method() { return ConnectMethod(GetPopupItem(M_METHOD)); }

void CConnectionForm::NoteSizeGuides() {
  // A pane's place in the window is its place in its enclosure (its frame is its own).
  for (std::int16_t guide : {X_BIG, X_SMALL}) {
    const CPane* pane = GetPane(guide);
    // Index 1 holds the large size and 0 the small one. The width is the guide's right edge, the
    // height its top edge.
    mGuides[guide == X_BIG] = {pane->hEncl + pane->width, pane->vEncl};
  }
}

void CConnectionForm::TakeSizeOf(std::int16_t guide) {
  const Point size = mGuides[guide == X_BIG];
  if (window) window->SetBounds(size.x, size.y);
}

void CConnectionForm::TakeOptionsSize() { TakeSizeOf(OptionsShown() ? X_BIG : X_SMALL); }

void CConnectionForm::RemoveListArea() {
  const CPane* list = GetPane(L_LIST);
  const std::int32_t bottom = list->vEncl + list->height;
  // The list's height plus a scaled gap of 20 is taken out: at scale 1 a list 200 high moves the
  // items below it up by 220. Run this once per window, as a second call would take the height off
  // again.
  const std::int32_t shift = list->height + ScaleRound(20, scale);
  // The items that keep to the window's bottom (the buttons, the options) move up as the
  // window then shrinks by the same height; the others move here.
  for (std::int16_t item = 1; item <= ItemCount(); ++item) {
    CPane* pane = GetPane(item);
    if (pane->vEncl >= bottom && pane->vSizing != FIXEDBOTTOM)
      pane->PlaceInEnclosure(pane->hEncl, pane->vEncl - shift, false);
  }
  // The sizes the guides give lose that height.
  for (Point& size : mGuides) size.y -= shift;
}

void CConnectionForm::ChangeFieldStyle(std::int16_t item, std::uint32_t add, std::uint32_t remove) {
  auto* field = dynamic_cast<CControl*>(GetPane(item));
  if (!field || !field->hwnd || !gWindowSystem) return;
  // Bits are removed before others are added, so a bit named in both ends up set.
  gWindowSystem->SetStyle(field->hwnd, (gWindowSystem->GetStyle(field->hwnd) & ~remove) | add);
  field->Refresh();
}

void CConnectionForm::ShowPassword(bool shown) {
  shown ? ChangeFieldStyle(E_PASSWORD, 0, ES_PASSWORD) : ChangeFieldStyle(E_PASSWORD, ES_PASSWORD, 0);
}

// Character 13 is Return and 3 is Enter; the base class gets the second in place of the first.
void CConnectionForm::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  // Return logs in from any field, as Enter does, rather than moving to the next field.
  CForm::DoKeyDown(character == 13 ? std::int16_t(3) : character, event);
}

void CConnectionForm::ToggleOptions(bool ipv4) {
  if (OptionsShown()) {
    TakeSizeOf(X_SMALL);
    // Hiding C_SHOW is what makes OptionsShown answer false from here on; the other branch turns
    // it back.
    ShowItems({C_READONLY, C_SHOW, C_KEYCHAIN}, false);
    if (ipv4) HideItem(C_IPV4ONLY);
    ForceButtonName(B_OPTIONS, "Show Options");
  } else {
    TakeSizeOf(X_BIG);
    ShowItems({C_READONLY, C_SHOW, C_KEYCHAIN}, true);
    if (ipv4) ShowItem(C_IPV4ONLY);
    ForceButtonName(B_OPTIONS, "Hide Options");
  }
}

void CConnectionForm::ApplyMethod() {
  ShowItems({L_CLOUD, C_BVNOW, T_BVNOW, T_FORGOT}, false);
  if (OptionsShown()) ShowItem(C_READONLY);
  if (Method() == ConnectMethod::kLocalNetwork && !DocumentLogin()) {
    ShowItems(kManualItems, false);
    ShowItem(L_LIST);
    // A browser already running is kept with the rows it has found. A new one starts from empty
    // lists, as it reports its servers afresh.
    if (!mBrowser) {
      mEntries.clear();
      if (mList) mList->rows.clear(), mList->highlighted.clear();
      mBrowser = std::make_unique<CServerBrowser>();
      // A browser that did not start is dropped, so choosing the method again makes another
      // attempt.
      if (!mBrowser->Start()) mBrowser.reset();
    }
  } else {
    // Ends discovery when the method is no longer the local network or a document is being logged
    // in to.
    mBrowser.reset();
    // The cloud service names the server: only the account's e-mail address and password,
    // and whether the account exists.
    ShowItems(kManualItems, Method() != ConnectMethod::kCloud);
    if (Method() == ConnectMethod::kCloud) ShowItem(C_BVNOW);
    HideItem(L_LIST);
    // A server row without login may have disabled these fields; the other methods need them.
    for (std::int16_t item : kLoginItems) EnableItem(item);
  }
}

void CConnectionForm::EnableOKButton() {
  // The servers of the local network come from a list row: nothing to log in to until one
  // is chosen.
  const bool needsRow = Method() == ConnectMethod::kLocalNetwork && !DocumentLogin() && SelectedRow() < 0;
  needsRow ? DisableItem(B_OK) : EnableItem(B_OK);
}

void CConnectionForm::FillPasswordFromStore(const std::string& service) {
  const std::string user = GetTextString(E_USERNAME, 44);
  if (user.empty() || service.empty()) return;
  CCredentialStore store(CredentialsFilePath());
  std::string secret;
  // Passwords are stored by user and service together. When none is found the password field keeps
  // what it holds.
  if (store.ReadCredential(CredentialTarget(user, service), &secret) == 0 && !secret.empty()) {
    SetTextString(E_PASSWORD, Cut(secret, kPasswordBytes));
  }
  // The local copy is overwritten whether or not it was used.
  OPENSSL_cleanse(secret.data(), secret.size());
}

void CConnectionForm::Setup(void* parameter) {
  // The parameter, when given, must point to a ConnectionMode; without one the window opens for
  // choosing a server.
  SetUpItems(parameter ? *static_cast<const ConnectionMode*>(parameter) : ConnectionMode::kConnect);
}

void CConnectionForm::SetUpItems(ConnectionMode mode) {
  mMode = mode;
  // The fields hold one line each, the password shown as bullets.
  for (std::int16_t field : {E_SERVER, E_PORT, E_USERNAME, E_PASSWORD})
    ChangeFieldStyle(field, 0, ES_MULTILINE | ES_WANTRETURN);
  ForceButtonName(C_KEYCHAIN, "Add Password to Vault");
  // The guides are measured before ToggleOptions, which takes the window's size from them.
  NoteSizeGuides();
  ToggleOptions();
}

bool CConnectionForm::Before(void* parameter) {
  if (!CForm::Before(parameter)) return false;
  TakeOptionsSize();
  HideItem(B_RECENT);
  SetTextString(E_SERVER, Cut(PrefText("Serv"), kServerBytes));
  // Port 0 means that none is remembered; the standard port is then written to the preferences, so
  // later readers find it too.
  if (PrefPort() == 0) SetPrefPort(kStandardPort);
  SetLong(E_PORT, std::clamp(PrefPort(), 1, 65535));
  SetChecked(C_IPV4ONLY, PrefBoolean("ipv4"));
  ShowItems({L_CLOUD, C_BVNOW, T_BVNOW}, false);
  SetChecked(C_BVNOW, true);
  // "now " is looked at before "manc", so the cloud method wins if both are set; with neither the
  // local network is chosen. The popup is set before ApplyMethod, which reads it.
  SetPopupItem(M_METHOD, PrefBoolean("now ")   ? std::int16_t(ConnectMethod::kCloud)
                         : PrefBoolean("manc") ? std::int16_t(ConnectMethod::kManual)
                                               : std::int16_t(ConnectMethod::kLocalNetwork));
  if (DocumentLogin()) {
    ShowItems(kManualItems, false);
    // Has to come before TakeSizeOf, because it shortens the sizes that call uses.
    RemoveListArea();
    TakeSizeOf(X_SMALL);
    ShowItems({L_LIST, M_METHOD}, false);
    SetTextString(T_LOCAL, "Log in to \xE2\x80\x9C" + sDocumentName + "\xE2\x80\x9D");
    ShowItem(T_LOCAL);
  } else {
    HideItem(T_LOCAL);
    ApplyMethod();
  }
  SetChecked(C_USESSL, PrefBoolean("ssl "));
  SetTextString(E_PASSWORD, "");
  // A name already in the answers, put there by RunDocumentLoginWindow before the window opens,
  // goes before the remembered one.
  const std::string known = sAnswers.userName.empty() ? PrefText("User") : sAnswers.userName;
  SetTextString(E_USERNAME, Cut(known, kUserNameBytes));
  if (DocumentLogin() && !known.empty()) {
    SelectItem(mMode == ConnectionMode::kDocumentLoginKnownUser ? E_USERNAME : E_PASSWORD);
  } else {
    SelectItem(E_USERNAME);
  }
  EnableOKButton();
  return true;
}

void CConnectionForm::ItemHit(std::int16_t item) {
  // The base class goes first, so the item has its new state when the cases below read it.
  CForm::ItemHit(item);
  switch (item) {
    case C_SHOW: ShowPassword(IsSet(C_SHOW)); break;
    case B_OPTIONS: ToggleOptions(); break;
    case M_METHOD: ApplyMethod(); break;
    case L_LIST:
      RedrawList();
      ApplyListRow();
      break;
    default: break;
  }
  // Checked after every item, since a change of method or of the selected row can alter whether OK
  // is allowed.
  EnableOKButton();
}

bool CConnectionForm::ValidateField(std::int16_t item) {
  if (item != E_USERNAME) return CForm::ValidateField(item);
  // The vault choice appears only while the options are showing, for which C_READONLY stands here.
  if (GetPane(C_READONLY)->shown) ShowItem(C_KEYCHAIN);
  // The credential store keys a document's passwords by the document, a server's by its address.
  const std::string service =
      DocumentLogin() ? sDocumentName : PrefText("Serv") + ":" + std::to_string(PrefPort());
  FillPasswordFromStore(service);
  return true;
}

void CConnectionForm::After() {
  // Starts from an empty record, so answers of an earlier run cannot remain in members not set
  // below.
  WipeAnswers();
  std::string password = Cut(GetTextString(E_PASSWORD, 255), kPasswordBytes);
  const std::string user = Cut(GetTextString(E_USERNAME, 255), kUserNameBytes);
  SetPrefBoolean("now ", Method() == ConnectMethod::kCloud);
  sAnswers.cloud = Method() == ConnectMethod::kCloud && !DocumentLogin();
  // The checkbox says that the account exists, so leaving it unticked asks for a new one.
  sAnswers.createCloudAccount = sAnswers.cloud && !IsSet(C_BVNOW);
  SetPrefBoolean("ipv4", IsSet(C_IPV4ONLY));
  const std::string server = Cut(GetTextString(E_SERVER, 255), kServerBytes);
  SetPrefText("Serv", server, kServerBytes);
  const std::int32_t row = SelectedRow();
  const bool fromList = Method() == ConnectMethod::kLocalNetwork && !DocumentLogin();
  // For a server from the list its row text is the display name, empty without a row; otherwise it
  // is the address typed.
  sAnswers.serverDisplayName = !fromList ? server : row >= 0 ? mList->rows[std::size_t(row)] : std::string();
  // Clamped before it is narrowed to 16 bits: 70000 becomes 65535, where narrowing alone would
  // give 4464.
  SetPrefPort(std::clamp(GetLong(E_PORT), std::int32_t(1), std::int32_t(65535)));
  SetPrefBoolean("manc", Method() == ConnectMethod::kManual);
  SetPrefBoolean("ssl ", IsSet(C_USESSL));
  if (fromList && mRowVaulthaven) {
    // Servers with this flag have a user name preference of their own, so "User" keeps its value
    // and previousUserName stays empty.
    SetPrefText("VHus", user, 32);
  } else {
    // Read before the next line overwrites it.
    sAnswers.previousUserName = PrefText("User");
    SetPrefText("User", user, 32);
  }
  sAnswers.userName = user;
  sAnswers.password = password;
  // The answers now hold their own copy, so this one is overwritten.
  OPENSSL_cleanse(password.data(), password.size());
  // A listed server announces TLS in its entry; the checkbox counts for the manual method alone,
  // and otherwise this is false.
  sAnswers.useTLS = fromList ? mRowTLS : Method() == ConnectMethod::kManual && IsSet(C_USESSL);
  sAnswers.storeInVault = IsSet(C_KEYCHAIN);
  sAnswers.readOnly = IsSet(C_READONLY);
  CForm::After();
}

bool RunConnectionWindow(ConnectionMode mode, const std::string& documentName) {
  // Without a window system the answer is the same as for a cancelled window.
  if (HeadlessFlag || !gWindowSystem) return false;
  sDocumentName = documentName;
  // The form receives a pointer to this local, which outlives the modal run.
  ConnectionMode parameter = mode;
  const bool accepted = RunModalForm(new CConnectionForm, kConnectForm, &parameter, nullptr);
  sDocumentName.clear();
  return accepted;
}

bool RunDocumentLoginWindow(const std::string& documentName, LoginWindowResult& result) {
  WipeAnswers();
  // Set after the wipe, which would otherwise erase it; the window shows it as the known user.
  sAnswers.userName = result.userName;
  const ConnectionMode mode =
      result.userName.empty() ? ConnectionMode::kDocumentLogin : ConnectionMode::kDocumentLoginKnownUser;
  // The caller's old password is overwritten before the window opens, so after a cancel the result
  // holds the user name but no password.
  OPENSSL_cleanse(result.password.data(), result.password.size());
  result.password.clear();
  if (!RunConnectionWindow(mode, documentName)) {
    WipeAnswers();
    return false;
  }
  result.userName = sAnswers.userName;
  result.password = sAnswers.password;
  result.readOnly = sAnswers.readOnly;
  result.saveCredential = sAnswers.storeInVault;
  WipeAnswers();
  return true;
}

void InstallDocumentLoginWindow() { SetLoginWindowRoutine(&RunDocumentLoginWindow); }

// Changes the letters a to z alone: "pass1é" becomes "PASS1é", the bytes of the é staying as they
// are.
std::string ServerPassword(std::string password) {
  for (char& c : password)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return password;
}

bool ConnectThroughWindow(ConnectWindowAnswers& answers) {
  WipeAnswers();
  if (!RunConnectionWindow(ConnectionMode::kConnect, "")) {
    WipeAnswers();
    return false;
  }
  // Host and port are not in the answers record: After has just put them into the preferences,
  // from where they are read.
  answers.host = PrefText("Serv");
  answers.port = std::uint16_t(PrefPort());
  answers.serverDisplayName = sAnswers.serverDisplayName;
  answers.userName = sAnswers.userName;
  answers.password = ServerPassword(sAnswers.password);
  answers.useTLS = sAnswers.useTLS;
  answers.readOnly = sAnswers.readOnly;
  answers.storeInVault = sAnswers.storeInVault;
  answers.cloud = sAnswers.cloud;
  answers.createCloudAccount = sAnswers.createCloudAccount;
  // The cloud gets the password as typed, while the server's copy above is in capitals.
  if (answers.cloud) answers.cloudPassword = sAnswers.password;
  // The previous user name stays for the server's document window; the password goes.
  OPENSSL_cleanse(sAnswers.password.data(), sAnswers.password.size());
  sAnswers.password.clear();
  return true;
}

std::string ConnectPreference(const char (&key)[5]) { return PrefText(key); }
void SetConnectPreference(const char (&key)[5], const std::string& text, std::size_t most) {
  SetPrefText(key, text, most);
}
