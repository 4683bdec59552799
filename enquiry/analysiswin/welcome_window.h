// CWelcome: the Welcome window ("Welcome", FORM 22366 "F_WELCOME") that the program shows
// while no document is open: the recent documents with Open Recent, six large buttons
// (tutorial, sample company, manual, new document, open another, connect) that also answer
// their letters T, S, M, N, O and C, the program's version and the message of the day.
// The recent documents can be taken off the list (a hovered row's button, or Delete for the
// highlighted one) and dragged into another order. One window at most. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/framework/form.h"
#include "ui/framework/pane.h"

class CHierNavListPane;
class CWebView;

constexpr std::int16_t kWelcomeForm = 22366;

// A recent document as the list shows it: its text and what opening it takes.
struct WelcomeRecentRow {
  std::string text;
  std::string path;   // the recent entry
  bool server = false;
  std::size_t entry = 0;  // 1-based position in the recent-documents list
};
// The rows of the recent-documents list: network paths are left out, server entries are
// always listed, files only when they exist and are documents.
std::vector<WelcomeRecentRow> WelcomeRecentRows(const std::vector<std::string>& entries);
// The message-of-the-day address at the host for a country code and version; "" without a
// host.
std::string WelcomeMessageAddress(const std::string& host, const std::string& country, const std::string& version);

// A large button of the window: it highlights while the pointer is over it and sends its
// item hit when clicked.
class CMouseoverPane : public CPane {
 public:
  std::int16_t item = 0;
  std::string title;
  bool hovered = false;
  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void AdjustCursor(Point point, const CRegion* region) override;
};

class CWelcome : public CForm {
 public:
  enum Item : std::int16_t {
    X_WEB = 3, L_RECENTS = 5, C_RECENT = 9, B_OPENRECENT = 10, T_TUTORIAL = 13, T_VERSION = 14, T_READ = 15,
    X_TUTORIAL = 27, X_SAMPLE, X_READ, X_NEW, X_OPEN, X_CONNECT
  };

  const std::vector<WelcomeRecentRow>& Rows() const { return mRows; }
  CHierNavListPane* List() const { return mList; }
  // The link or command each large button runs: its link text, or its command number.
  static std::string ButtonLink(std::int16_t item);
  static std::int32_t ButtonCommand(std::int16_t item);

  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void HitDefaultButton() override;
  void ItemHit(std::int16_t item) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void Dawdle(std::uint32_t& wantedTicks) override;
  void Dispose() override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  // One document dropped onto the window is opened.
  bool AcceptDrag(CDropTarget& target, WParam keyState, Point point) override;
  void DropData(CDropTarget& target) override;
  std::string GetHelpTopic() override { return "Welcome screen"; }

 private:
  void FillList();
  void ShowList(bool shown);
  std::int32_t SelectedRow() const;
  // Takes a row's document off the recent documents.
  void RemoveRow(std::int32_t row);
  // The list's row moved: its document moves among the recent documents.
  void MoveRow(std::int32_t from, std::int32_t to);

  std::vector<WelcomeRecentRow> mRows;
  CHierNavListPane* mList = nullptr;
  bool mFilled = false;
};

CWelcome* WelcomeWindow();
// Opens the Welcome window (brought to the front when open); null when it cannot open.
CWelcome* OpenWelcomeWindow();
// Closes it when it is open (a document opened).
void CloseWelcomeWindow();
