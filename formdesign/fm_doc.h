// CFMDoc: the forms designer's document window (FORM 3113 "F_DESIGNER"), one printed-form
// layout of one kind (invoice, statement, remittance, job, asset, item or context-free)
// in memory with its sections of items, page and options, the layout file it came from
// and an autosave file. It builds the editing pane in a scroll pane with the two rulers
// (items 1 to 3), the toolbar (tool set 81) above the tool palette (items 4 to 11), the
// align, arrange, text alignment, colour, opacity and width buttons and the section popup
// (item 35), and answers the designer's commands: Save and Save As (the layout file format, forms/form_layout_file.h;
// a failed write leaves the file and the modified mark as they were; saving a signed layout
// voids its signatures, which the user is told), Page Setup (the layout's printer, paper and
// orientation), Signing (the layout saved into the custom Forms folder first), Print (a test
// print of the layout as it stands, through its autosave), the Arrange, Alignment, Pen Width,
// Attributes, opacity and View Options commands of the Forms Design menu, Insert Name (the
// insert-name list popped up while a text is edited, its choice typed into the text), the zoom, and
// Undo of the one last task. Every click in the layout commits the last task, so Undo
// reaches only the latest change. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formdesign/designer_items.h"
#include "forms/form_layout.h"
#include "foundation/types.h"
#include "ui/framework/document_window.h"

class CCMRuler;
class CFieldList;
class CToolbar;
class CFieldItem;
class CListItem;
class CPictItem;
class CFMPane;
class CScrollPane;
class CXDataFile;

constexpr std::int16_t kFormsDesignerForm = 3113;
// The tool set of the designer's toolbar.
constexpr std::int16_t kDesignerToolSet = 81;

// Designer commands of the document.
enum : std::int32_t {
  kFMSave = 5,
  kFMSaveAs = 6,
  kFMPageSetup = 8,
  kFMPrint = 9,
  kFMSigning = 111,
  kFMInsertName = 13457,
  kFMZoomIn = 83060,
  kFMZoomOut = 83061,
};

// The kind name of a form type in the window title ("Invoice/Receipt", ...); "" for a type
// that is no layout kind.
std::string FormKindName(FourCharCode formType);
// Whether a file type is one of the seven layout kinds.
bool IsFormLayoutType(FourCharCode fileType);

class CFMDoc : public CDocumentForm {
 public:
  enum : std::int16_t { L_FMPANE = 1, L_HRULER = 2, L_VRULER = 3, B_ARROW = 9, M_SECTION = 35 };

  FourCharCode formType = 0;
  FormLayout layout;  // sections (1 to 6), page, options and fonts
  std::size_t currentSection = 1;
  std::string path;  // the layout file; "" while untitled
  std::string autosavePath;
  std::uint32_t lastAutosave = 0;
  Rect paper{0, 0, 0, 0}, printable{0, 0, 0, 0};  // of the page setup, points
  bool showGuides = true;
  bool showObjectNumbers = false;

  CFMPane* pane = nullptr;
  CCMRuler* hRuler = nullptr;
  CCMRuler* vRuler = nullptr;
  CScrollPane* scroller = nullptr;
  std::int16_t currentToolItem = B_ARROW;

  // Builds the window for a kind of layout; false when the FORM cannot be made.
  bool InitDesigner(FourCharCode type);
  // A new, untitled layout: page defaults fitted to the page, one empty section.
  void InitNewDocument();
  // Reads the layout file into the window; false (the window closed, after the alert)
  // when it cannot be read.
  bool OpenFile(const std::string& file);
  // Writes the layout into its file (asks for one first when untitled); true when the
  // document is no longer modified.
  bool Save();
  // Asks where to save ("Save Form As:"); false when cancelled.
  bool AskSaveAs();
  // Makes the file at file the layout's file and saves into it.
  bool SaveToSpec(const std::string& file);
  // Writes the layout into the autosave file; the document stays modified.
  void Autosave();
  // Applies the page's limits to the margins and the form size; true when anything changed.
  bool FitFormToPage();
  // The pane's scrollable area and the rulers' origins from the page and the margins.
  void LayOutPage();
  // The rulers' origins from the pane's scroll position.
  void UpdateRulers();
  // The section popup: "1" to "n", a separator, "Add" (while under six), "Delete" (while
  // more than one).
  std::string SectionMenuText() const;
  void BuildSectionMenu();
  void SelectSection(std::size_t number);
  void AddSection();
  // Deletes the current section, after asking when it holds items; not undoable.
  bool DeleteSection();
  // The window's last task (null: none), disposing the previous one; a task marks the
  // document modified.
  void SetTask(CTask* task);
  // The current section's items.
  FormItemList& Items();
  // Sets the window title to "name [kind name]".
  void SetTitleForKind(const std::string& name);
  // A format command (alignment, pen width, line ends, caps, line styles, attributes,
  // shadow, opacities) as one format task over the selection (or the default format).
  void DoFormatting(std::int32_t code);
  // The palette after a change: the current tool's button (the arrow's again once a tool
  // served its one item) and the buttons the selection enables.
  void RefreshPalette();
  // Selects the next item holding the remembered find text (with the dialog: asked for
  // first), from the one after the single selected item, round to the first; a text of
  // digits also finds the item of that number. A beep when none holds it.
  void FindItem(bool withDialog);
  // A picture file (PNG or JPEG) dropped on the layout: a new picture item of the image's
  // size centred on the point (layout units), undoable. False when the file is no picture.
  bool DropPictureFile(const std::string& file, Point point);
  // An image (PNG or JPEG bytes) dropped or pasted: a new picture item of the image's size
  // centred on the point, made by an undoable task of the kind. False when it is no picture.
  bool AddPicture(const std::string& bytes, Point point, std::int16_t taskKind);
  // Visibility...: the Object Visibility window on the selected items' shared visibility;
  // OK gives every selected item the answer (not undoable).
  void EditVisibility();
  // List Options...: the List Options window on the first selected item when it is a list
  // (a double click on a list opens it too); true when OK changed the list.
  bool EditListOptions(CListItem* list = nullptr);
  // Layout...: the Form Layout window on the page, margins, form size, spacing, order and
  // label options of the layout; OK puts them into the layout (not undoable).
  void EditPageLayout();
  // Page Setup...: the page set-up window on the layout's printer, paper and orientation.
  // Accepted, the sheet follows the choice: a form too large for it is made to fit (the
  // user told), and a larger sheet brings the hint that Layout... sizes the form to it.
  // True when accepted.
  bool PageSetup();
  // The sheet (paper and printable area) of the layout's page set-up, read again; a printer
  // that has gone gives the default one's.
  void ReadPageRects();
  // Signing...: what signing a layout needs first (users, the privilege, the layout saved
  // inside the custom Forms folder), asked or told; true when the Signing window may open.
  bool ReadyForSigning();
  // Set Comment: the layout's description and version text in the Help Message window.
  void EditComment();
  // Type Style: the Font Style window on the selection's (or the default format's) font,
  // size, style and leading; OK makes one format task of what was chosen.
  void ChooseTypeStyle();
  // The Calculation window on a field item (its name, expression, wrap, always calculate and
  // format); true when OK changed it.
  bool EditField(CFieldItem& field);
  // The Image Options window on a picture item; OK redraws it (not undoable). True when OK
  // changed it.
  bool EditPicture(CPictItem& picture);
  // The insert-name list of the layout's kind and current section (designer_names.h):
  // appended to list unsorted; false for a type that is no layout kind.
  bool AddNamesToStringList(CFieldList& list);
  // The same sorted within its groups, as the Calculation window and Insert Name show it.
  std::vector<std::string> InsertNames();
  // The names an expression of the layout may use: those of its kind's records and items
  // (formdesign/layout_names.h) and the insert-name list's.
  std::vector<std::string> ExpressionNames(const std::vector<std::string>& insertNames) const;
  // The view the pane draws.
  DesignerView View() const;
  // The document toolbar above the palette (tool set 81); null where none can be made.
  CToolbar* Toolbar() const;

  // ---- CForm and CDocumentForm ----
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void ItemHit(std::int16_t item) override;
  void Dawdle(std::uint32_t& wantedTicks) override;
  // Activation: the pane takes the keys, and the object to select (its number in the
  // current section, as the form errors window points at it) becomes the selection,
  // scrolled into view.
  void Activate() override;
  // Selects the object to select, if any, once the layout is in the window, and forgets it.
  void SelectPendingObject();
  // The object to select next (0: none), as the file was asked to open.
  void SelectObjectWhenShown(std::int16_t number) { mObjectToSelect = number; }
  bool AcceptDrag(CDropTarget& target, WParam keyState, Point point) override;
  void DropData(CDropTarget& target) override;
  void TrackDrag(Point point, std::int32_t, bool inside, bool) override {
    if (inside) mDropPoint = point;
  }
  void Accept() override { Save(); }
  void Dispose() override;
  void SetDirty() override;

 private:
  bool ReadLayout(const std::string& file);
  bool WriteLayout(CXDataFile& file, bool autosave);
  void ChooseTool(std::int16_t item, bool locked);

  bool mLaidOut = false;
  std::int16_t mObjectToSelect = 0;
  Point mDropPoint{0, 0};  // window client coordinates
};

// The item every new item takes its format from, shared by the designers (made with the
// first one).
CFormItem& DefaultFormatItem();

// The designers open now, oldest first.
const std::vector<CFMDoc*>& OpenFormDocuments();
// A designer on a new layout of the kind; null when the window could not be made.
CFMDoc* NewFormDocument(FourCharCode formType);
// The designer of a layout file: the open one brought forward, or a new one; null (after
// the alert) when the file cannot be read. objectToSelect (its number, 0: none) becomes the
// selection once the layout shows.
CFMDoc* OpenFormDocument(const std::string& file, std::int16_t objectToSelect = 0);
