// Validation lists: named lists of short values (the Lists table: a "Lists" record names
// each list, the list's items have its name as ListID). The Validation Lists window
// (CListList, FORM 5991) shows a sidebar row per list and the chosen list's items; its
// first row, "Lists", shows the list names themselves, where New names a new list. The
// Validation Item window (CListForm, FORM 5992, window kind 40) enters one item of the
// current list, or a new list's name. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/tabbed_file_list.h"
#include "dialogs/record_window.h"

constexpr std::int16_t kValidationItemForm = 5992;
constexpr char kListsListName[] = "Lists";
constexpr char kStockLocationsList[] = "Stock Locations";

// The list whose items the Validation Lists window shows ("" none chosen, "Lists" while a
// new list is named); the Validation Item window files new items under it.
std::string& CurrentValidationList();

// A list name or item as stored: bytes below 32 and "@" become blanks, leading and
// trailing blanks go, and the text is cut to 15 bytes.
std::string CleanListText(const std::string& text);

// Whether a list of that name exists (or the name is "Lists" in any letter case).
bool ValidationListNameTaken(const std::string& name);

class CListForm : public CRForm {
 public:
  enum Item : std::int16_t { kCancel = 1, kOK, kValueLabel, kCommentLabel, kCode, kComment, kPrev, kNext, kPrompt };

  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kValidationItemForm; }
  bool InitForm(std::int16_t id, void* request, CBureaucrat* formOwner) override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;

  std::string itemAsRead;

 private:
  bool NamingList() const;
  std::string mList;  // the list of the item shown
};

// The Validation Lists window: the base list window with a sidebar row per list. The
// sidebar's plus button names a new list (the Validation Item window under "Lists"); its
// action button offers "Delete List..." for the chosen list (never "Lists" or "Stock
// Locations").
struct ValidationListKind {
  ListWindowKind kind;
};
class CListList : private ValidationListKind, public CTabbedFileList {
 public:
  explicit CListList(const ListWindowKind& base);
  void Setup(void* parameter) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  // The list commands name a "List Item" ("List Items" unless one row is highlighted).
  void UpdateMenus() override;
  // New Record makes an item of the chosen list: not under "Lists", whose new names come
  // from the sidebar's plus button.
  bool OffersNewRecord() const override;
  // Under "Lists" the highlighted lists go whole, each after its own question ("Stock
  // Locations" never); the items of "Stock Locations" only while no stock is held there.
  void DeleteRecords(int flag) override;
  // The sidebar's rows: "Lists", then each list by name.
  static std::vector<ListWindowTab> ListTabs();
  // Whether the sidebar's menu may delete the list of that name.
  static bool ListMayBeDeleted(const std::string& name);

 private:
  // The sidebar's action menu; its one line deletes the chosen list after the question.
  void SidebarMenu();
  // The sidebar's plus button: a new list named in the Validation Item window.
  void NewList();
  // Asks before deleting the list with its items; true when it went.
  static bool AskAndDeleteList(const std::string& name);
  // The sidebar rebuilt with the list's row chosen and its items shown.
  void ShowList(const std::string& name);

  bool mNamingList = false;  // the plus button's Validation Item window is open
  bool mInsideNewList = false;  // NewList has not returned from opening that window
  bool mListNamed = false;      // that window named a list while NewList had not returned
  // The rows again (a list was named or deleted), the current list's row chosen when it
  // still exists, else "Lists".
  void RebuildListSidebar();
};

// Deletes the list: the record naming it first, then its items only when that went (a
// name another user holds keeps the list whole: "Oops, can't delete that right now").
// False, nothing deleted, for "Stock Locations" or a list that does not exist.
bool DeleteValidationList(const std::string& name);
