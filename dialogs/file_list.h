// CFileList: the list window of a table. It owns the selection whose records it shows (bound
// to a record of the table), the record list frame with its headings, a toolbar with a
// search field and a filter popup, and a status line. The records shown are the table's
// (narrowed by the window's fixed search), then the current tab's, then those the user's
// security level may see, then the chosen filter's, then the search field's. It opens the
// record window of the highlighted records through the window factory, creates, duplicates
// and deletes records, searches step by step as the user types, and follows change notices
// of its table. The windows of the tables differ only by their data (data/list_windows.tsv,
// data/list_window_tabs.tsv); the navigator of tabs is CTabbedFileList's. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/record_columns.h"
#include "records/change_notices.h"
#include "records/owned_record.h"
#include "selection/quick_search.h"
#include "ui/framework/form.h"

class CMenuToolIcon;
class CRecList;
class CRecordList;
class CSelection;
class CToolbar;
class CXStaticText;

// The height of the band above the list: the smallest whole number of rows taller than
// 55 scaled pixels.
std::int32_t ToolbarBandHeight(std::int32_t rowHeight, double screenScale);

struct ListWindowTab {
  std::int8_t level = 1;
  std::string text;
  std::int16_t tab = 0;
  std::int32_t command = 0;
  std::string search;            // empty: all records
  std::int16_t declaration = 0;  // 0: the window's
};

struct ListWindowKind {
  std::int32_t command = 0;  // the Show command that opens it
  std::int16_t form = 0;
  std::int16_t table = 0;
  std::int16_t declaration = 0;
  std::string noticeForm, noticeList;
  std::int16_t recordKind = -1;  // window type of the record window; -1 none
  std::int32_t recordForm = 0;   // 0xFFFF: the custom layout customForm
  std::string customForm;
  std::string search;            // narrows the table before any tab
  std::int16_t colourField = -1, securityField = -1;
  std::string title;
  std::vector<ListWindowTab> tabs;
};

// The ';'-separated items of a popup text ("(-" separators and "(" disabled items kept).
std::vector<std::string> SplitPopupItems(const std::string& items);

// The list windows of the tables: the Show menu's (data/list_windows.tsv) and the generic
// lists 10000 + table of every table.
const std::vector<ListWindowKind>& ListWindowKinds();
const ListWindowKind* FindListWindowKind(std::int32_t command);
constexpr std::int32_t kTableListCommand = 10000;
constexpr std::int16_t kTableListForm = 8432;
// Whether the command opens the generic list of a table (10000 + table).
bool IsTableListCommand(std::int32_t command);

// Commands of list windows.
constexpr std::int32_t kNewRecordCommand = 3008, kModifyRecordsCommand = 3009, kDeleteRecordsCommand = 3010,
                       kDuplicateRecordCommand = 3011, kReselectCommand = 3045, kRefilterCommand = 3046,
                       kFindAllCommand = 3099;
// Edit > Paste: the clipboard's text or files imported into the window's table.
constexpr std::int32_t kPasteImportCommand = 20;
constexpr std::int16_t kSearchFieldItem = 4000, kSearchClearItem = 4001, kSearchReturnItem = 4002;
constexpr std::int16_t kCustomLayoutForm = static_cast<std::int16_t>(0xFFFF);
constexpr std::int16_t kFilterPopupItem = 666;
constexpr std::int16_t kNoToolbar = 0;
// The filter popup's item n sends kFilterItemCommand + n.
constexpr std::int32_t kFilterItemCommand = 6660000;
constexpr std::int32_t kAdvancedFindCommand = 3030;
// The toolbar's view tool (its icon), whose menu item n sends kViewItemCommand + n.
constexpr std::int16_t kViewToolIcon = 449;
constexpr std::int32_t kViewItemCommand = 1999999000;
constexpr char kPreviousColumnView[] = "Previous Column View";
// Command > Set Colour: None (6901) to Brown (6908).
constexpr std::int32_t kSetColourFirstCommand = 6901, kSetColourLastCommand = 6908;

// The search field's search: a formula (a text beginning "=") answered whole by the
// engine over a clone of the records shown, or the quick search of a plain text
// (selection/quick_search.h), a phase on each of the window's idle turns.
struct ListSearchState {
  std::string formula;
  CSelection* source = nullptr;  // owned; the formula's records
  std::unique_ptr<QuickSearchState> quick;
  std::uint32_t startMs = 0;
  std::int32_t percent = 0;
  std::int32_t shownCount = -1;  // the rows shown after the last step
};

class CFileList : public CForm, public MChangeListener {
 public:
  explicit CFileList(const ListWindowKind& kind);

  CRecList* frameOwner = nullptr;
  CToolbar* toolbar = nullptr;  // the tools across the band above the list
  std::int32_t currentTabCommand = 0;
  std::int16_t currentTab = 1;
  std::int16_t recordWindowKind = -1;
  std::int16_t listItem = 1;  // the FORM item that holds the list
  std::int16_t recordFormId = 0;
  std::string customFormName;
  // The definition of customFormName kept by a list whose definitions may go with the
  // scripts that brought them ("" looked up when a record opens).
  std::string customFormDefinition;
  std::int16_t colourField = -1;
  std::string fixedSearch;       // narrows every reselection after the filter
  std::string filterName;        // the chosen filter ("" none)
  std::int32_t countBeforeFilter = -1;
  std::string lastSearchText;
  std::unique_ptr<ListSearchState> search;
  std::uint32_t dueTick = 0;
  // The type a new record window gives its record ("" the window's own choice).
  std::string newRecordType;

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  // The list pane of the window's table (a plain record list unless the table has its own).
  virtual CRecordList* MakeRecordList();
  // The window factory's list pane of a window type; a plain record list when the program
  // holds none.
  static CRecordList* MakeRecordListOfType(std::int16_t type);
  void Setup(void* parameter) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void ItemHit(std::int16_t item) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  // The tools follow the menu states of the window coming to the front.
  void Activate() override;
  void Dispose() override;
  void RefreshForChange(EChangeRefresh how) override;
  std::int16_t GetWindowCategory() const override { return 1; }
  // Files or text dragged onto the window, and text or files pasted there (Edit > Paste),
  // are imported into its table by an import chore (import_chore.h).
  bool AcceptDrag(CDropTarget& target, WParam keyState, Point point) override;
  void DropData(CDropTarget& target) override;
  // Whether the window takes dropped and pasted sources now.
  bool TakesImports() const;
  void PasteImport();

  const ListWindowKind& Kind() const { return mKind; }
  // The column declaration the list shows when its tab has none of its own.
  virtual std::int16_t ShownDeclaration() const { return mKind.declaration; }
  CRecord* Record() const { return mRecord.get(); }
  CSelection* Selection() const;

  // ---- The records shown ----
  // The selection becomes the records of the current tab, security level and filter.
  virtual void Reselect(CSelection* selection);
  void ApplyFilter(CSelection* selection);
  // Reselects the window's own selection and shows it again from the top.
  void ReselectList();
  virtual std::int16_t TabSet() const { return 0; }
  virtual std::int16_t Tab() const { return currentTab; }
  // The tab's records (the tab command of the window's data) shown.
  void ReplaceSelection(std::int32_t tabCommand);
  const ListWindowTab* FindTab(std::int32_t command) const;

  // ---- The filter popup ----
  // The popup's items from the filter table, the stored choice chosen.
  void UpdateFilterPopup();
  // Item n of the popup chosen: a filter (stored, the list refiltered), a find, or the
  // filter editor.
  void ChooseFilterItem(std::int16_t n);
  // A typed "\" text: "\\" chooses No Filter, other text the first item holding it.
  void SelectFilterByText(const std::string& text);
  std::int16_t chosenFilterItem = 1;

  // ---- Column views ----
  // The view tool's menu as it opens: its own items, the names of the table's saved column
  // views, and "Previous Column View" while the columns shown before the last chosen view
  // are kept.
  void BuildViewMenu(CMenuToolIcon& tool, const std::string& ownItems);
  // Item n of the view menu: its first item customises the columns (forgetting the kept
  // view), the last brings the kept view back, a name shows that saved view (keeping the
  // columns shown now). True when the item was the menu's.
  bool ChooseView(std::int16_t n);
  // Shows the table's saved column view of that name (keeping the columns shown now);
  // false when there is none, or the user may not run its calculations.
  bool ShowView(const std::string& name);
  std::optional<ColumnTable> previousView;

  // ---- The search field ----
  void StartSearch(const std::string& text);
  void CancelSearch();
  void ClearSearchField();
  // One tick of the window's idle work: the next slice of a running search.
  void Idle(std::uint32_t now);
  bool Searching() const { return search != nullptr; }

  // ---- Record operations ----
  void OpenSelection();
  void NewRecord();
  void DuplicateRecord();
  // Deletes the highlighted records that are not open in windows and may go, after the
  // confirmation naming both counts.
  virtual void DeleteRecords(int flag);
  // Shows, highlights and reveals the record in slot (reselecting once when hidden).
  void RevealRecord(std::int32_t slot);
  // The highlighted rows as a clone of the selection, in sort order.
  CSelection* HighlightedClone() const;
  // Highlights the shown rows of these records (the first scrolled into view); how many.
  std::int32_t HighlightRecords(CSelection& records);
  // The view's records again, only those whose sequence numbers are firstSequence or above,
  // sorted and all highlighted (records a command just added); how many.
  virtual std::int32_t ShowRecordsAddedSince(std::uint32_t firstSequence);
  // Found records of the window's table shown: the view run first (0: the current one),
  // then either added to its records and highlighted, or as the found set, the only
  // records listed. How many are shown.
  std::int32_t ShowFoundRecords(CSelection& found, std::int32_t view, bool foundSet);
  // Find... and Advanced Find...: the Find windows over the records shown, which then
  // become the records found.
  void FindRecords();
  // Whether the record in slot passes the tab and filter (a reselection of a clone).
  virtual bool MatchesFilter(std::int32_t slot);
  // Command > Set Colour: the highlighted records take the colour (0 None to 7), each
  // written under a write lock inside one database transaction; records another user holds
  // are counted and reported once. False (a beep) for a table without a colour field.
  bool SetColour(std::int16_t colour);
  // Sum Selection's walk: the fields of the highlighted records added up under a progress
  // window the user may stop ("Summing…"); false when stopped. Records that cannot be read
  // are counted in unread and left out.
  bool SumHighlighted(const std::vector<std::int16_t>& fields, std::vector<double>& sums, std::int32_t& unread);
  // Neither the window nor the user's privileges forbid writing.
  bool DocumentWritable() const;
  // Whether New Record may make a record in the view shown now.
  virtual bool OffersNewRecord() const { return true; }

 protected:
  void ShowStatus(const std::string& text);
  void ShowCounts();
  // The toolbar across the band above the list (made with the list, so that the later
  // items draw over it), and the status line placed between its tools and search field.
  void InstallToolbar(std::int32_t left, std::int32_t band);
  // Whether the toolbar carries the filter popup of the table's saved filters, and its
  // search field; the tool set it shows (kNoToolbar: the window has no toolbar at all).
  virtual bool OffersFilters() const { return true; }
  // Whether the list's counts go to the window's first static text (its status line); a
  // window whose static texts say other things answers no (and its list gets no size grip).
  virtual bool ShowsListStatus() const { return true; }
  virtual bool OffersSearchField() const { return true; }
  virtual std::int16_t ToolSet() const;
  void PlaceStatusLine();
  CXStaticText* StatusLine() const;
  // Opens the record window on selection (owned by this call).
  virtual void OpenRecordWindow(CSelection* selection, bool newRecord, bool duplicate, bool readOnly);
  void ScheduleIdle();
  // The view tool of the toolbar, its menu hooked to this window; null without one.
  CMenuToolIcon* HookViewTool();

  const ListWindowKind& mKind;
  OwnedRecord mRecord;
  bool mTimerOn = false;
};

// Opens the list window of a Show command, or brings the open one to the front; false for
// a command without a list window or without an open document.
bool OpenListWindow(std::int32_t command);
// Forgets the open list window of a Show command (it stays open): the next OpenListWindow
// opens another one beside it.
void ForgetListWindow(std::int32_t command);
// Whether the command opens a list window (the menus enable it while a document is open).
bool IsListWindowCommand(std::int32_t command);
// The first open window built from the FORM, or null.
CForm* FindOpenFormWindow(std::int16_t formId);
// The scripts' verdict on deleting records of the table: the "AllowDeleteRecords" handler
// with the table's name; true when no loaded script defines it.
bool AllowDeleteRecords(std::int16_t table);
