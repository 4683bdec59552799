// Find Related: from the highlighted records of a list window to the records related to them
// along one of the relation paths (selection_operation.h), shown in the list window of their
// table, highlighted in a chosen view or as its found set. The Find Related window (FORM
// 29800 "F_JOIN") offers the paths whose condition bits the context holds (all of them with
// Shift held) and the views of the final table; callers that name a path run without it. The
// views offered per table are data (data/related_list_views.tsv). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "selection/selection_operation.h"
#include "ui/framework/form.h"

class CFileList;
class CSelection;

constexpr std::int32_t kFindRelatedCommand = 3098;
constexpr std::int16_t kFindRelatedForm = 29800;
// Context bits: the first source transaction's type is asked for; always met.
constexpr std::int16_t kContextFromFirstTransaction = 0x100, kContextAlways = 0x80;

// The context bits of a transaction type by its first two letters (CI 0x40, DI 0x20, CP 0x10,
// CR 0x0C, JN 0x02; 0 for others).
std::int16_t TransactionTypeContext(const std::string& type);
// The window's context for a source: the caller's flags, the bits of the first transaction's
// type when flags ask for them, the set-up bit 0x01 and kContextAlways.
std::int16_t FindRelatedContext(CSelection& source, std::int16_t flags);
// The paths of a source table offered for a context (at most 12): those whose condition bits
// all lie in it, or every one when all is set.
std::vector<const RelatedFindPath*> OfferedRelationPaths(std::int16_t table, std::int16_t context, bool all);
// The menu title of a path: its title, else the name of its final table.
std::string RelationPathTitle(const RelatedFindPath& path);

// A view of a table's list window that related records may be shown in.
struct RelatedListView {
  std::int16_t group = 0;  // views of another group follow a separator
  std::string name;
  std::int32_t view = 0;
};
std::vector<RelatedListView> RelatedListViews(std::int16_t table);

// What the window is given and answers.
struct FindRelatedRequest {
  std::int16_t table = 0;    // of the source records
  std::int16_t context = 0;  // FindRelatedContext
  bool allPaths = false;     // Shift held: every path offered
  const RelatedFindPath* path = nullptr;  // the path chosen; null: the same records
  std::int32_t view = 0;     // the view chosen, 0 none
  bool foundSet = false;     // "Make Found Set" rather than "Highlight Results"
};

// The Find Related window.
class CJoin : public CForm {
 public:
  static constexpr std::int16_t kLastPathItem = 12, kSameRecordsItem = 13, kViewItem = 16, kHighlightItem = 17,
                                kFoundSetItem = 18;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;

  std::vector<const RelatedFindPath*> offered;
  std::vector<std::int32_t> viewOfLine;  // the popup's lines' views (0: separator or none)

 private:
  void ShowViewsOf(std::int16_t table, std::int32_t preferred);
  void CloseUpUnusedPaths();
  FindRelatedRequest* mRequest = nullptr;
};

// The records related to source along path, one step after another, each step walking its
// source under the progress window ("Looking for Matches in ^0…") whose Stop ends the search;
// a server joins transactions and their lines itself. A single Detail-to-Detail step on
// detail lines gives a copy of them. Null when the user stopped or a join was refused; the
// caller disposes of the result.
CSelection* FindRelatedRecords(CSelection& source, const RelatedFindPath& path);

// Finds and shows the records related to source (null: the window's highlighted rows)
// along path (null: the user chooses in the Find Related window). The number of related
// records shown; 0 when cancelled, when the source's table has no paths (a beep), or when
// nothing is related (the user is told).
std::int32_t DoFindRelated(CFileList& window, std::int16_t flags, CSelection* source, const RelatedFindPath* path);
