// CNavigator6: the Navigator ("^4 Navigator", FORM 22365 "F_NAVIGATOR"), the home window of
// an open document. On its left the panels of the Navigator plug-in folder (the custom one
// when it has panels, else the standard one) grouped under headings; on its right the
// chosen panel: a custom report rendered as a page whose link buttons run the program's
// link commands, a form layout printed once without records, or an HTML page or address
// in the web view. The panel shown last is
// remembered in the document. There is at most one Navigator. Main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "enquiry/analysiswin/navigator_panels.h"
#include "ui/framework/form.h"

class CHierNavListPane;
class CSidebarStatus;
class CNavigatorPages;
class CPreviewPane;
class CScrollPane;
class CWebView;

constexpr std::int16_t kNavigatorForm = 22365;
// Shows the selected panel again (the panel list's rows run it).
constexpr std::int32_t kNavigatorShowPanelCommand = 90100;

class CNavigator6 : public CForm {
 public:
  enum Item : std::int16_t { L_PANE = 1, L_NAVBAR, L_NAVBARSTAT, L_LOGO };
  ~CNavigator6() override;

  // Shows a panel: none ("") the selected row; a name the first row matching it ("@" a
  // wildcard). Without a matching row the first panel is shown.
  void ShowNavigatorPanel(const std::string& name);
  void RequestNavigatorReload() { mReload = true; }

  const std::string& CurrentPanelName() const { return mCurrentName; }
  const std::string& Folder() const { return mFolder; }
  CHierNavListPane* PanelList() const { return mList; }
  CSidebarStatus* StatusStrip() const { return mStatus; }
  CPane* PanelArea() const;
  CPreviewPane* Pane() const { return mPane; }
  // The web view of the HTML panel shown; null for a report panel.
  CWebView* CurrentWebView() const { return mWebView; }

  // The pages of the report panel shown (0 without one).
  std::int32_t PageCount() const;
  // The spool text of page n (from 1) of the page shown; empty without one.
  std::string PageXML(std::int32_t n) const;

  // The background-picture link command: a JPEG or PNG file chosen in the open dialog
  // becomes the company background (copied into "Navigator Extras" as the company's name,
  // the earlier one deleted), the document's background type follows it, and the panel is
  // shown again over it. For a server document a user with Users & Security
  // (Administrator) may upload it to the server ("Install image on server?"), and its type
  // then goes into the server's general data for all users (SaveGeneralDataForAllUsers).
  void ChooseNavigatorBackground();
  // The link command that removes it: its file deleted, the document's type 0. For a server
  // document an administrator (else the privilege's alert) may remove it for all users
  // ("Remove image on server?"): the type 0 goes into the server's general data the same way.
  void RemoveNavigatorBackground();
  // The company background's file ("" when none) and the picture the page is drawn over.
  const std::string& CompanyBackground() const { return mCompanyBackground; }
  const std::string& CurrentBackground() const { return mCurrentBackground; }

  // Moves the boundary between the left column (panel list and status strip) and the
  // panel area by dx: the area and its web views move and narrow as the column widens. False
  // (nothing moved) when the area would be 100 units wide or less, or the list 30 or less.
  // The status strip's grip drags it; the width is not remembered.
  bool MoveDivider(std::int32_t dx);

  // ---- CForm ----
  void Setup(void* parameter) override;
  void Dispose() override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void Dawdle(std::uint32_t& wantedTicks) override;
  void ItemHit(std::int16_t item) override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  // One document dropped onto the window is opened.
  bool AcceptDrag(CDropTarget& target, WParam keyState, Point point) override;
  void DropData(CDropTarget& target) override;
  std::string GetHelpTopic() override { return "Navigator window"; }

 private:
  void FillPanels();
  void ShowReport(const std::string& path);
  // A form layout printed once without records, as a page.
  void ShowFormLayout(const std::string& path);
  // The page pane shows the spool document at spoolPath (deleted when it cannot be read).
  void ShowSpool(const std::string& spoolPath, const std::string& panelPath);
  void ShowHTML(const std::string& path, const std::string& name);
  void HideWebViews();
  // The page pane's ground for a report or form panel: the background rule's picture,
  // loaded unless it is the one shown, or the plain ground.
  void ApplyBackground(const std::string& panelPath);
  // The panel list, or the scroll pane it sits in (mList set).
  CPane& LeftColumn() const;

  NavigatorPanelList mPanels;
  std::string mFolder;
  CHierNavListPane* mList = nullptr;
  CSidebarStatus* mStatus = nullptr;
  CScrollPane* mScroller = nullptr;
  CPreviewPane* mPane = nullptr;
  std::unique_ptr<CNavigatorPages> mPages;  // what the page view shows
  std::map<std::string, CWebView*> mWebViews;
  CWebView* mWebView = nullptr;
  std::string mCurrentName;
  bool mReload = false;
  std::string mCompanyBackground;  // in "Navigator Extras"; "" when none
  std::string mCurrentBackground;  // the picture loaded last; "" for none
};

// The Navigator when open, else null.
CNavigator6* NavigatorWindow();
// Opens the Navigator over the open document (brought to the front when open) and shows
// the panel remembered in the document; null when no document is open or it cannot open.
CNavigator6* OpenNavigatorWindow();
// The window's title: "<company> Navigator".
std::string NavigatorTitle(const std::string& company);
