// CMetaFormDoc: the Form Group window (FORM 3201 "F_METAFORM"), the editor of a Form Group
// (forms/form_group_file.h). On the left the layouts of the group's form type in the custom
// and standard forms folders (Refresh reads them again); on the right the group's members
// in print order. "> Copy >" (or a double click) appends the highlighted layout, "Ins
// Pause" a pause, Remove takes a member out, dragging a member moves it; a name that would
// make the group text too long is refused with a beep. The two Open buttons open the
// highlighted layout or member as File > Open would. File > Save Form Group writes the
// group (untitled, or one of the standard plug-ins whose user wants a copy: asked for a
// name in the custom forms folder), Set Comment... edits its description and version.
// Closing a modified group asks to save it. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forms/form_group_file.h"
#include "foundation/types.h"
#include "ui/framework/document_window.h"

class CDragStringListPane;
class CTextRowsPane;

constexpr std::int16_t kMetaFormForm = 3201;
constexpr std::int32_t kSetCommentCommand = 13456;
constexpr char kUntitledFormGroupTitle[] = "Untitled Form Group";

// What the window is opened on.
struct MetaFormRequest {
  FourCharCode type = 0;  // the form type ('INVC', ...)
  std::string path;       // the group's file; "" for a new group
};

class CMetaFormDoc : public CDocumentForm {
 public:
  enum Item : std::int16_t {
    B_COPY = 1, B_CLEAR = 2, L_FORMS = 3, L_ORDER = 4, B_PAUSE = 7, B_OPEN = 8, B_OPENCR = 9, B_REFRESH = 13
  };

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;  // parameter: a MetaFormRequest
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Accept() override;
  void Dispose() override;

  const FormGroup& Group() const { return mGroup; }
  const std::string& Path() const { return mPath; }
  FourCharCode FormType() const { return mType; }
  CTextRowsPane* Forms() const { return mForms; }
  CDragStringListPane* Members() const { return mMembers; }
  // Highlights row n (0-based, -1 none) of a list as a click does.
  void HighlightRow(std::int16_t list, std::int32_t row);
  // Appends a member; false (a beep, the members as they were) when the group text would
  // grow too long.
  bool AddMember(const std::string& name);
  // Moves member a to row b (both 1-based) as a drag does.
  void MoveMember(std::int32_t a, std::int32_t b);

  // Save: untitled, or a standard plug-in whose copy the user wants, Save As; otherwise the
  // group is written to its file.
  bool Save();
  // Asks for a name ("Save Form Group As:"), then SaveTo.
  bool SaveAs();
  // Writes the group to path, which becomes its file and a recent document. False (the
  // error reported, the window still modified) when it cannot be written.
  bool SaveTo(const std::string& path);

 private:
  void FillForms();
  void ShowMembers(std::int32_t highlighted);
  void UpdateButtons();
  void MarkModified();
  void Retitle();
  void OpenByName(const std::string& name);
  void EditComment();

  FourCharCode mType = 0;
  std::string mPath;
  std::string mTitle;
  FormGroup mGroup;
  CTextRowsPane* mForms = nullptr;
  CDragStringListPane* mMembers = nullptr;
};

// Opens a Form Group window of the type on the file (or a new group when path is empty);
// null when the file cannot be read as a group.
CMetaFormDoc* OpenFormGroupWindow(FourCharCode type, const std::string& path);

// How the window's Open buttons open a layout file: as the program's File > Open does.
// Without one only Form Groups open (in a window of their own).
using FormOpenRoutine = bool (*)(const std::string& path);
void SetFormOpenRoutine(FormOpenRoutine routine);
