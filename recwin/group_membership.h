// Department group membership as the Department, Department Group and Account windows
// change it: the Link records of one department or one group in a list pane of the window,
// the chooser windows (CChooseRecs) in which the user picks the groups or departments to
// add and the department that takes the balances of one removed, and the log entries of a
// department added to a group (ATST) or taken out of one (DFST). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/owned_record.h"

class CForm;
class CRecList;
class CView;
struct Rect;

// The Link records whose department or group is one code, shown in a record list pane
// (columns: department, group). The window owns the pane; this owns the record it shows,
// which must outlive the pane: a window's Dispose takes it with Release first.
class CLinkRows {
 public:
  CRecList* Install(CForm* form, CView* window, const Rect& bounds, std::int16_t item);
  // Shows the links whose field holds code (none for an empty code).
  void Show(std::int16_t field, const std::string& code);
  // The field of each link shown, in row order.
  std::vector<std::string> Texts(std::int16_t field);
  bool AnyHighlighted() const;
  bool IsHighlighted(std::int32_t row) const;
  OwnedRecord Release();

 private:
  CRecList* mPane = nullptr;
  OwnedRecord mLinks;
};

// The candidates not among those already linked, in their order.
std::vector<std::string> NotYetLinked(const std::vector<std::string>& candidates, const std::vector<std::string>& linked);
// Writes the link of a department to a group and logs it (ATST); the caller holds the
// database transaction.
void WriteGroupLink(const std::string& department, const std::string& group);
// Deletes every link of the group (its members), as the group itself is deleted; the
// caller holds the database transaction.
void DeleteGroupLinks(const std::string& group);

// The chooser windows: a list of records over the codes offered (sorted by code), a text
// whose ^0 is the caller's parameter, Cancel and a confirming button. Add to Groups and Add
// to Group take several rows; the others one.
constexpr std::int16_t kAddToGroupsForm = 18610;      // "Add to Groups": groups of a department, "Add"
constexpr std::int16_t kRemoveDepartmentForm = 16249; // "Remove Department": who takes its balances, "Transfer"
constexpr std::int16_t kAssignGroupForm = 31636;      // "Assign Group": who takes an account's balances, "Choose"
constexpr std::int16_t kAddToGroupForm = 18611;       // "Add to Group": departments of a group, "Add"
constexpr std::int16_t kRemoveFromGroupForm = 16250;  // "Remove from Group": who takes the balances, "Transfer"

// Runs the chooser over the department groups (General records of kind "S") with those
// codes; the codes highlighted when the user confirmed, in list order; none when nothing is
// offered, the user cancelled, or ten modal windows are already open (logged and beeped).
std::vector<std::string> ChooseGroups(std::int16_t form, const std::vector<std::string>& groups,
                                      const std::string& param);
// The same over the departments with those codes; several only for Add to Group.
std::vector<std::string> ChooseDepartments(std::int16_t form, const std::vector<std::string>& departments,
                                           const std::string& param);
// A log entry of the kind with up to three texts, when the document keeps a log.
void LogGroupChange(const char (&kind)[5], const std::string& one, const std::string& two,
                    const std::string& three = {});
