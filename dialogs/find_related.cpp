/*
 * Follows a path of joins from a set of source records to the related records of another table and
 * shows them in a list window. DoFindRelated settles the source, then either takes the caller's
 * path or runs the CJoin window on a FindRelatedRequest, which Before reads and After fills with
 * the answer. FindRelatedRecords then feeds the result of one JoinStep into the next, and
 * ShowFoundRecords displays the last one. Inside CJoin the radio items run parallel to offered and
 * the popup lines to viewOfLine, both counted from 1 against vectors counted from 0, so a control
 * and its vector must change together.
 */
#include "dialogs/find_related.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "dialogs/data/related_list_views_table.h"
#include "dialogs/file_list.h"
#include "dialogs/list_layout.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/progress.h"
#include "platform/tsv_table.h"
#include "platform/window/window_system.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/schema.h"
#include "ui/framework/control.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "controls/popup.h"

using dialogs_data::kRelatedListViewsTable;

namespace {

constexpr std::int16_t kSetUpContext = 0x01;
// Equal to CJoin::kLastPathItem, because each offered path needs a radio button of its own; a
// change to one needs the same change to the other and to the form.
constexpr std::size_t kMostPaths = 12;
constexpr std::int32_t kShowTransactionsCommand = 2007;
// The document resource keeping "Make Found Set", keyed by the window's FORM.
constexpr FourCharCode kFoundSetPreference = MakeFourCharCode("FRfs");

constexpr std::int16_t kLookingForMatchesMessage = 53;
constexpr std::int16_t kSequenceField = 1, kLastHeaderField = 3;  // fields 0-3 stand for the SequenceNumber
// Source records joined at a time between two looks at the progress window's Stop.
constexpr std::int32_t kJoinSlice = 200;

bool ShiftHeld() { return gWindowSystem && gWindowSystem->GetKeyState(VK_SHIFT) < 0; }

// True in either direction between the two tables; a server selection is then joined whole instead
// of in slices.
bool JoinsTransactionsAndLines(std::int16_t from, std::int16_t to) {
  return (from == kTransactionTable && to == kDetailTable) || (from == kDetailTable && to == kTransactionTable);
}

// One step of a path: the to-table's records related to from's; null when stopped or refused.
CSelection* JoinStep(CSelection& from, const RelatedFindStep& step) {
  Owned<CSelection> to(NewSelection(step.toTable));
  // Header fields 0 to 3 all become field 1, while a step from field 4 or above joins on that very
  // field.
  const std::int16_t fromField = step.fromField <= kLastHeaderField ? kSequenceField : step.fromField;
  if (from.IsServerSelection() && JoinsTransactionsAndLines(from.TableNumber(), step.toTable))
    return to->Join(&from, true, fromField, step.toField) == noErr ? to.release() : nullptr;
  Str255 table = {0};
  StringToPStr(SchemaTableName(step.toTable), table);
  // The name must be in place before StartProgress, whose message shows it as ^0.
  ParamText(table, nullptr, nullptr, nullptr);
  const std::int32_t count = from.Count();
  StartProgress(kLookingForMatchesMessage, count, 0);
  if (gProgress) gProgress->mStoppable = true;
  bool going = true;
  // The bounds count from 0 and end is exclusive: 450 records give 0-200, 200-400 and 400-450.
  // Every slice joins into the same result, so the matches build up in it.
  for (std::int32_t first = 0; going && first < count; first += kJoinSlice) {
    const std::int32_t end = std::min(count, first + kJoinSlice);
    Owned<CSelection> slice(NewSelection(from.TableNumber()));
    for (std::int32_t k = first; k < end; ++k) slice->AddRecordBySlot(from.SlotAtIndex(k + 1));  // from 1
    going = to->Join(slice.get(), false, fromField, step.toField) == noErr;
    // Stop is looked at after each slice, the last one included, so a search stopped at the very
    // end still gives nothing. gProgress may be null, and the join then runs without a display or
    // a way to stop it.
    if (gProgress) {
      gProgress->SetValue(end);
      going = going && !gProgress->mStop;
    }
  }
  // Reached after a stop or a refused join too, since the loop has no early return; the progress
  // window would otherwise stay open.
  EndProgress();
  return going ? to.release() : nullptr;
}

}  // namespace

std::int16_t TransactionTypeContext(const std::string& type) {
  // A shorter or empty type is allowed and simply matches none of the codes.
  const std::string code = type.substr(0, 2);
  if (code == "CI") return 0x40;
  if (code == "DI") return 0x20;
  if (code == "CP") return 0x10;
  if (code == "CR") return 0x0C;
  if (code == "JN") return 0x02;
  return 0;
}

std::int16_t FindRelatedContext(CSelection& source, std::int16_t flags) {
  std::int16_t context = flags;
  // The bit in flags is tested before any record is loaded, and an empty source adds no type bits.
  // With flags 0x100 and a first transaction of type "DI", the result is 0x100 + 0x20 + 0x80 +
  // 0x01 = 0x1A1.
  if (source.TableNumber() == kTransactionTable && (flags & kContextFromFirstTransaction) && source.Count() > 0) {
    OwnedRecord first(NewRecordForTable(kTransactionTable));
    first->AttachSelection(&source);
    // LoadAt counts records from 0, unlike SlotAtIndex, which counts from 1.
    if (first->LoadAt(0)) context |= TransactionTypeContext(first->GetFieldString(TransactionFields::Type));
  }
  return static_cast<std::int16_t>(context | kSetUpContext | kContextAlways);
}

std::vector<const RelatedFindPath*> OfferedRelationPaths(std::int16_t table, std::int16_t context, bool all) {
  std::vector<const RelatedFindPath*> offered;
  // All of a path's condition bits must be in the context: a condition of 0xA0 is met by 0xA1 but
  // not by 0x81. Paths are taken in table order and those after the twelfth are left out, even
  // when all is set. The result points into RelationPaths() and owns nothing.
  for (const RelatedFindPath& path : RelationPaths())
    if (path.source == table && (all || (path.condition & context) == path.condition) && offered.size() < kMostPaths)
      offered.push_back(&path);
  return offered;
}

std::string RelationPathTitle(const RelatedFindPath& path) {
  // Testing for empty steps here keeps back() from being called on an empty vector; a path with
  // neither title nor steps gives an empty title.
  if (!path.title.empty() || path.steps.empty()) return path.title;
  return SchemaTableName(path.steps.back().toTable);
}

std::vector<RelatedListView> RelatedListViews(std::int16_t table) {
  std::vector<RelatedListView> views;
  const TsvTable& t = kRelatedListViewsTable;
  const std::string name = SchemaTableName(table);
  // Views keep the order of the table's rows. ShowViewsOf compares only neighbours when it places
  // separators, so rows of one group need to stand together.
  for (std::size_t row = 0; row < t.rows; ++row) {
    if (name != t.Cell(row, t.Column("table"))) continue;
    views.push_back({static_cast<std::int16_t>(std::atoi(t.Cell(row, t.Column("group")))), t.Cell(row, t.Column("name")),
                     std::atoi(t.Cell(row, t.Column("view")))});
  }
  return views;
}

bool CJoin::Before(void* parameter) {
  // The request is borrowed and written to again in After, so it must outlive the window.
  mRequest = static_cast<FindRelatedRequest*>(parameter);
  if (!mRequest) return false;
  offered = OfferedRelationPaths(mRequest->table, mRequest->context, mRequest->allPaths);
  // With no path to offer the window refuses to open, and DoFindRelated returns 0.
  if (offered.empty()) {
    if (!HeadlessFlag) SysBeep();
    return false;
  }
  const bool verdict = CForm::Before(parameter);
  // Button n stands for offered[n - 1] and is numbered the same way, for example "3. Detail Line
  // Items".
  for (std::int16_t item = 1; item <= kLastPathItem; ++item) {
    const auto index = static_cast<std::size_t>(item - 1);
    if (index >= offered.size()) {
      HideItem(item);
      continue;
    }
    if (auto* radio = dynamic_cast<CControl*>(GetPane(item)))
      radio->SetTitle(std::to_string(item) + ". " + RelationPathTitle(*offered[index]));
  }
  CloseUpUnusedPaths();
  // The choice is kept as a 0 or 1 through the stored sort functions; 0 selects Highlight Results.
  const bool foundSet = LoadStoredSort(kFoundSetPreference, kFindRelatedForm, 0) != 0;
  SelectRadio(foundSet ? kFoundSetItem : kHighlightItem);
  SelectRadio(1);
  // Handled like a click on the first path, so that the view popup and viewOfLine are filled
  // before the user touches anything.
  ItemHit(1);
  return verdict;
}

// The items below the hidden path buttons move up over their place, the window shrinking by as
// much.
void CJoin::CloseUpUnusedPaths() {
  if (offered.size() >= std::size_t(kLastPathItem)) return;
  CPane* firstHidden = GetPane(std::int16_t(offered.size() + 1));
  CPane* same = GetPane(kSameRecordsItem);
  if (!firstHidden || !same) return;
  // The distance from the first hidden button to Same Records. With 4 paths offered and buttons 20
  // units apart, item 5 is the first hidden one and item 13 lies 8 places lower, so the shift is
  // 160.
  const std::int32_t shift = same->vEncl - firstHidden->vEncl;
  if (shift <= 0) return;
  // Kept apart because Same Records is the first pane the loop moves; comparing with its live
  // position would lower the limit for the panes after it.
  const std::int32_t below = same->vEncl;
  for (std::int16_t item = kSameRecordsItem; item <= ItemCount(); ++item)
    if (CPane* pane = GetPane(item); pane && pane->vEncl >= below)
      pane->PlaceInEnclosure(pane->hEncl, pane->vEncl - shift, false);
  if (window && window->hwnd && gWindowSystem) {
    // The window as a whole loses the height, its content following.
    window->minHeight = std::max<std::int32_t>(0, window->minHeight - shift);  // the form's size was the least
    // The height comes off the outer rectangle, so the frame keeps its size and the content loses
    // exactly the shift.
    const Rect outer = gWindowSystem->GetWindowRect(window->hwnd);
    gWindowSystem->SetWindowPos(window->hwnd, 0, 0, 0, outer.Width(), outer.Height() - shift,
                                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (window->contentPane) window->contentPane->FitToEnclosure(true, true);
  }
}

void CJoin::ShowViewsOf(std::int16_t table, std::int32_t preferred) {
  auto* popup = dynamic_cast<CPopup*>(GetPane(kViewItem));
  if (!popup) return;
  popup->DeleteAllItems();
  viewOfLine.clear();
  const std::vector<RelatedListView> views = RelatedListViews(table);
  if (views.empty()) {
    popup->AppendLiteralItem("No Tabs");
    // The placeholder line also needs its entry, so that After reads view 0 from it.
    viewOfLine.push_back(0);
    popup->SetValue(1);
    DisableItem(kViewItem);
    return;
  }
  // The first view stays chosen when the preferred one is not in the list, as with the 0 passed
  // for Same Records.
  std::int16_t chosen = 1;
  for (std::size_t v = 0; v < views.size(); ++v) {
    if (v > 0 && views[v].group != views[v - 1].group) {
      // "(-" is menu notation for a dividing line, which is why view names go through
      // AppendLiteralItem instead.
      popup->AppendItems("(-");
      viewOfLine.push_back(0);
    }
    popup->AppendLiteralItem(views[v].name);
    viewOfLine.push_back(views[v].view);
    if (views[v].view == preferred) chosen = static_cast<std::int16_t>(viewOfLine.size());
  }
  popup->SetValue(chosen);
  EnableItem(kViewItem);
}

void CJoin::ItemHit(std::int16_t item) {
  // The views on offer depend on the table where the search ends, so each click on a path or on
  // Same Records rebuilds the popup. A path without steps ends in its source table.
  if (item >= 1 && item <= kSameRecordsItem && mRequest) {
    const auto index = static_cast<std::size_t>(item - 1);
    const RelatedFindPath* path = item < kSameRecordsItem && index < offered.size() ? offered[index] : nullptr;
    if (item < kSameRecordsItem && !path) return;
    if (path) ShowViewsOf(path->steps.empty() ? path->source : path->steps.back().toTable, path->view);
    else ShowViewsOf(mRequest->table, 0);
  }
  CForm::ItemHit(item);
}

void CJoin::After() {
  if (mRequest) {
    mRequest->path = nullptr;
    // Turns the chosen button back into its path; a null path tells DoFindRelated to show the
    // source records themselves.
    for (std::int16_t item = 1; item <= kLastPathItem; ++item)
      if (static_cast<std::size_t>(item - 1) < offered.size() && IsSet(item)) mRequest->path = offered[item - 1];
    if (IsSet(kSameRecordsItem)) mRequest->path = nullptr;
    mRequest->view = 0;
    if (auto* popup = dynamic_cast<CPopup*>(GetPane(kViewItem))) {
      const std::int16_t line = popup->GetValue();
      // A popup value outside the known lines leaves the view at 0.
      if (line >= 1 && static_cast<std::size_t>(line) <= viewOfLine.size()) mRequest->view = viewOfLine[line - 1];
    }
    mRequest->foundSet = IsSet(kFoundSetItem);
    SaveStoredSort(kFoundSetPreference, kFindRelatedForm, mRequest->foundSet ? 1 : 0);
  }
  CForm::After();
}

CSelection* FindRelatedRecords(CSelection& source, const RelatedFindPath& path) {
  if (path.steps.size() == 1 && source.TableNumber() == kDetailTable && path.steps[0].toTable == kDetailTable)
    return static_cast<CSelection*>(source.Clone());
  Owned<CSelection> reached;
  CSelection* from = &source;
  for (const RelatedFindStep& step : path.steps) {
    // JoinStep has finished reading *from before reset disposes of the previous result, which from
    // points to from the second step on.
    reached.reset(JoinStep(*from, step));
    if (!reached) return nullptr;
    from = reached.get();
  }
  // A path without steps gives a copy, so the caller owns the result in every case and the source
  // is left alone.
  return reached ? reached.release() : static_cast<CSelection*>(source.Clone());
}

std::int32_t DoFindRelated(CFileList& window, std::int16_t flags, CSelection* source, const RelatedFindPath* path) {
  Owned<CSelection> highlighted;
  if (!source) {
    // Without a source the highlighted rows are used; the clone lives in highlighted until the
    // function ends, as source only points to it.
    if (!window.frameOwner || window.frameOwner->list->selection.Count() == 0) return 0;
    highlighted.reset(window.HighlightedClone());
    source = highlighted.get();
  }
  if (!source || source->Count() == 0) return 0;
  FindRelatedRequest request;
  request.table = source->TableNumber();
  request.context = FindRelatedContext(*source, flags);
  if (path) {
    // A named path brings its own view and skips the window, so foundSet stays false and the
    // records are highlighted.
    request.path = path;
    request.view = path->view;
  } else {
    // Read before the window opens; pressing Shift later does not add paths.
    request.allPaths = ShiftHeld();
    if (!RunModalForm(new CJoin, kFindRelatedForm, &request, nullptr)) return 0;
  }
  // The related records: the end of the path, or the source itself seen in another view.
  Owned<CSelection> joined;
  CSelection* related = source;
  if (request.path && !request.path->steps.empty()) {
    joined.reset(FindRelatedRecords(*source, *request.path));
    if (!joined) return 0;
    related = joined.get();
  }
  if (related->Count() == 0) {
    DoAlert("No related records found.", "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return 0;
  }
  // The command names the list window to open, and 0 keeps the current one. Without a path, only
  // transactions and detail lines with a chosen view get a command, so Same Records with view 0
  // stays where it is.
  std::int32_t command = 0;
  if (request.path) command = request.path->command;
  else if (request.table == kTransactionTable && request.view) command = kShowTransactionsCommand;
  else if (request.table == kDetailTable && request.view) command = kShowDetailLinesCommand;
  CFileList* target = &window;
  if (command) {
    if (!OpenListWindow(command)) return 0;
    target = OpenedListWindow(command);
  }
  if (!target) return 0;
  return target->ShowFoundRecords(*related, request.view, request.foundSet && !path);
}
