// Department group membership as the Department and Department Group windows change it:
// the Link records of one department or one group in a list pane of the window, the
// one-of-many question that picks a department or a group, and the log entries of a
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
// One of the choices, or "" when the user cancelled.
std::string ChooseOne(const std::string& question, const std::vector<std::string>& choices);
// A log entry of the kind with up to three texts, when the document keeps a log.
void LogGroupChange(const char (&kind)[5], const std::string& one, const std::string& two,
                    const std::string& three = {});
