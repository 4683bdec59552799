// CForm: the class of every window of the system, a director that owns one CXWindow and
// one pane per item of its FORM definition. InitForm builds the window from the FORM
// resource (or, for script-defined windows, id below 1, from the definition bytes), lets
// the subclass install its panes (Setup) and fill them (Before), places and shows it. Then
// the form protocol runs, every step a virtual operation subclasses override:
//
//   opening:   InitForm: window, items, Setup, placement, Before (host's Before), show
//   item hit:  DoCommand(n | 0x40000000): the default item HitDefaultButton, the cancel
//              item CancelAndClose, any other ItemHit (the form may be gone afterwards)
//   accept:    HitDefaultButton: AdjustControls; when valid and the default button enabled,
//              AcceptAndClose: Accept (the host's Validate), After (the host's After,
//              observers hear "After") and Close
//   cancel:    CancelAndClose: Cancel (the host's Cancel), Close
//   close:     Close: ConfirmClose (asks to save or discard unless decided), Dispose
//   fields:    n | 0x50000000 leaves field n (host's ValidateField, ValidateField, host's
//              ExitedField); n | 0x60000000 enters it (NotifyEnterField)
//
// A form opened inside a modal level ends that level when it is disposed (modal_forms.h).
// The items themselves are made by the form item builder the program installs (the
// controls of the program, controls/form_items.h). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "scriptide/windows/form_template.h"
#include "ui/framework/director.h"
#include "ui/framework/x_window.h"

class CControl;
class CDropTarget;
class MFormToolbar;
class CPane;
class MHelperScript;

// One FORM item as the builder hands it to the form's item hook and to the controls'
// initialisers: sizes already scaled and offset.
struct FormItemSpec {
  std::int16_t kind = 0;
  std::int16_t flags = 0;
  std::string itemID, title, text, comment;
  std::uint8_t hSizing = 0, vSizing = 0;
  std::int16_t fontCode = 0, fontSize = 12;  // 3 and 9 when the stored size is below 12
  std::int16_t fontStyle = 0;
  Rect bounds;
  std::int16_t just = 0;
  std::int16_t groupNumber = 0, resId = 0;
  std::int16_t framePat = 0, fillPat = 0;
  std::int16_t titleWidth = 0;
  std::int8_t format = 0, type = 0;
  std::uint8_t layer = 0;
};

// Item flags of FORM items.
constexpr std::int16_t kItemAutoSizeW = 0x01, kItemAutoSizeH = 0x02, kItemUseResource = 0x04, kItemDouble = 0x08,
                       kItemEnabled = 0x10, kItemVisible = 0x20;
// Header flags.
constexpr std::int16_t kFormCloseBox = 0x0001, kFormResizable = 0x0004, kFormShowAtEnd = 0x0008,
                       kFormFloating = 0x0020, kFormMinIsDesign = 0x0040, kFormCustomDialog = 0x0080;
// Commands between controls and forms.
constexpr std::uint32_t kItemHitBit = 0x40000000u, kLeaveFieldBits = 0x50000000u, kEnterFieldBits = 0x60000000u,
                        kItemHelpBit = 0x4000000u;
constexpr std::uint32_t kDoneCommand = 0x100000u, kAcceptedBit = 0x200000u;

class CForm : public CDirector {
 public:
  struct Item {
    CPane* pane = nullptr;
    std::int16_t kind = 0;
  };

  std::int16_t formID = 0;
  std::string formName;           // at most 32 bytes
  std::vector<Item> items;        // item n is items[n - 1]
  std::int16_t defaultItem = 0, cancelItem = 0, currentItem = 0;
  std::int16_t lastHitItem = 0;   // the last item hit of this form (0 none since it opened)
  CList* radioGroups = nullptr;   // owned CObjects of the builder, keyed by their group numbers
  CBureaucrat* owner = nullptr;   // hears the completion command
  std::uint32_t doneCommand = kDoneCommand;
  std::int16_t targetFormID = 0;  // without an owner: windows of this form id hear it
  bool activated = false, openedWhileModal = false, closeDecided = false, modified = false, valid = true;
  bool savePlacementOnClose = false, readOnly = false, fixedSize = false, hasNoEditItems = true;
  bool afterDone = false, inBefore = false, abortOpening = false, appendingOverlays = false;
  bool forcedResizable = false, forcedCloseBox = false, noSizeBox = false, refusedByScript = false;
  CPane* currentTab = nullptr;    // the tab control that receives the items after it
  CPane* firstTab = nullptr;
  CPane* secondTab = nullptr;
  MHelperScript* host = nullptr;
  std::uint32_t lastIdleCall = 0;
  double scale = 1.0;
  Rect sizeLimits;  // while building: minimum width and height, maximum width and height
  std::map<std::int16_t, std::string> boxTexts;  // the texts given to boxes (kind 9)
  std::string definition;  // FORM bytes of a script-defined window (form id below 1)
  // Called once, in order, as the form is disposed: whoever keeps the form's address (a
  // script's reference to the window) forgets it there.
  std::vector<std::function<void()>> disposalCalls;

  // ---- Director and bureaucrat operations ----
  void Dispose() override;
  // Return and Enter hit the default button, Escape the cancel button; other keys go up.
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void PassKeyToSupervisor(std::int16_t character, const CMachineEvent& event) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void Dawdle(std::uint32_t& wantedTicks) override;
  void UpdateMenus() override;
  void Activate() override;
  void Deactivate() override;
  bool Close(bool quitting) override;
  std::int16_t GetFormID() const override { return formID; }
  std::string GetName() const override { return formName; }
  bool RunsModally() const override { return openedWhileModal; }
  bool ConfirmClose(bool quitting) override;

  // ---- Building (form.cpp) ----
  virtual bool InitForm(std::int16_t id, void* parameter, CBureaucrat* formOwner);
  virtual void AdjustHeader(FormHeader& header);
  virtual CView* GetItemParent(CView* window, CPane* tab, const FormItemSpec& spec);
  virtual std::int16_t GetWindowCategory() const { return 0; }  // 1 list windows, 2 record windows
  // The window where its placement record (window_placement.h) left it; false when none.
  virtual bool PlaceWindow();
  // Keeps the window's placement record for the next opening.
  virtual void SaveBounds();
  virtual void ItemHook(FormItemSpec&) {}
  // List and picture items: a plain pane in the window with the item's frame and sizing,
  // which subclasses replace in Setup.
  virtual CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item);
  // Picture items: the picture pane the program installs (SetPicturePaneMaker), else a
  // plain pane as for lists.
  virtual CPane* InstallPicturePane(const FormItemSpec& spec, std::int16_t item);
  // A scroll pane in the item's place: a framed border with the item's frame and sizing
  // around a scroll pane with a vertical bar and no size box, scrolled to its origin (the
  // maker the program installs, SetScrollPaneMaker). The old pane is disposed and the item
  // left without a pane (its owner keeps the scroll pane); the form now has edit items.
  // A bad item number is a broken invariant ("bad item #"); null without a maker.
  virtual CPane* InstallScrollPane(std::int16_t item);
  // A new list pane, neither initialised nor placed (the maker the list layer installs,
  // SetListPaneMaker): a plain list for a built-in window (form id 0 or more) unless the
  // bits hold kScriptListBit, else the editable list of script windows with
  // kScriptEditListBit, else a column list. Null without a maker.
  virtual CPane* NewListPane(std::int32_t optionBits);

  // ---- Drops from other programs (drop_target.h) ----
  // Makes the window's drop target and registers it with the window layer (once); the
  // target, null when the layer has none.
  CDropTarget* RegisterDropTarget();
  CDropTarget* dropTarget = nullptr;  // owned
  // Whether the form takes what is dragged (target.Data()); refused by default.
  virtual bool AcceptDrag(CDropTarget& target, WParam keyState, Point point);
  virtual void DropData(CDropTarget&) {}
  // Feedback while dragging: inside while over the window, left when the drag leaves.
  virtual void TrackDrag(Point, std::int32_t, bool /*inside*/, bool /*left*/) {}

  // ---- The protocol (form_protocol.cpp) ----
  virtual void Setup(void*) {}
  virtual bool Before(void* parameter);
  virtual void After();
  virtual bool ValidateField(std::int16_t item);
  virtual void NotifyEnterField(std::int16_t item);
  virtual void ItemHit(std::int16_t item);
  virtual void AdjustControls() { valid = true; }
  virtual void HitDefaultButton();
  // Accepts as the default button does, whatever its state (a window's own way to finish,
  // such as Revert All); the form stays open when the acceptance is refused.
  void AcceptAndClose();
  virtual void CancelAndClose();
  virtual void Accept();
  virtual void Cancel();
  // The pointer rests over item n (0: over none): status line and tool tip.
  virtual void ShowItemHelp(std::int16_t item);
  // The first item that takes the focus becomes the target (text fields, then lists, then
  // buttons and controls).
  virtual void SelectFirstItem();

  // ---- Items ----
  CPane* GetPane(std::int16_t item) const;
  std::int16_t ItemKind(std::int16_t item) const;
  std::int16_t ItemCount() const { return static_cast<std::int16_t>(items.size()); }
  // The item number of a pane of this form; 0 when it is none.
  std::int16_t ItemOf(const CPane* pane) const;
  // The item's value as text, as the script hooks receive it.
  std::string ItemValueText(std::int16_t item);
  // Builds the items of a definition as numbers first + 1, first + 2, ... (offset moves them).
  void AppendItems(const std::vector<CTemplate>& templates, std::int16_t first, Point offset);
  void SendDoneCommand();
  CXWindow* Window() const { return static_cast<CXWindow*>(window); }

  // ---- Item access by number (item_access.cpp) ----
  // The pane of item n: kind 0 accepts any kind, -1 answers null for a number outside
  // 1 ... item count; any other kind must be the item's. A bad number ("bad item #") or
  // kind ("bad kind") is a broken invariant.
  CPane* GetPane(std::int16_t item, std::int16_t kind) const;
  std::int32_t TextLength(std::int16_t item);
  void SetTextCString(std::int16_t item, const char* text);
  void SetTextString(std::int16_t item, const std::string& text);
  void SetTextF(std::int16_t item, const char* format, ...);
  void ForceButtonName(std::int16_t item, const std::string& title);
  std::string GetTextString(std::int16_t item, std::size_t size = 255);
  void SetDate(std::int16_t item, Date1904 date);
  Date1904 GetDate(std::int16_t item);
  void SetFloat(std::int16_t item, double value);
  double GetFloat(std::int16_t item);
  void SetLong(std::int16_t item, std::int32_t value);
  std::int32_t GetLong(std::int16_t item);
  bool IsSet(std::int16_t item);
  void EnableItem(std::int16_t item);
  void DisableItem(std::int16_t item);
  void ShowItem(std::int16_t item);
  void HideItem(std::int16_t item);
  // A list of item numbers ending with 0.
  void EnableItems(const std::int16_t* list, bool enable);
  std::int16_t GetStation(std::int16_t group);
  void SelectRadio(std::int16_t item);
  void SetChecked(std::int16_t item, bool on);
  std::int16_t GetPopupItem(std::int16_t item);
  void SetPopupItem(std::int16_t item, std::int16_t line);
  std::string GetPopupText(std::int16_t item);
  void SetPopupText(std::int16_t item, const std::string& text);
  std::int16_t GetControlValue(std::int16_t item);
  void SetControlValue(std::int16_t item, std::int16_t value);
  void SetDefaultButton(std::int16_t item);
  std::string GetItemValueString(std::int16_t item);
  void SetItemValueString(std::int16_t item, const std::string& value);
  Rect GetItemsBounds(const std::int16_t* list);
  // Scripts and automation: they answer codes (0 done, 515 not now, 516 refused).
  virtual std::string GetItemName(std::int16_t item);
  virtual std::int16_t ScriptSetItem(std::int16_t item, const std::string& text, bool insert);
  virtual std::string ScriptGetItem(std::int16_t item);
  virtual std::int16_t FindItemIndex(const std::string& name) const;
  virtual std::int16_t ScriptEnableItem(std::int16_t item, bool enable);
  virtual std::int16_t ScriptShowItem(std::int16_t item, bool show);
  virtual std::string GetFormNameString() const { return formName; }

  // ---- Keyboard focus and tab order (form_focus.cpp) ----
  void ClickItem(std::int16_t item, bool flash);
  CBureaucrat* SelectItem(std::int16_t item);
  // 1-based number of the item holding the program's target; item count + 1 when none.
  std::int16_t CurrentItemIndex() const;
  void TabToNextItem();
  void TabToPreviousItem();
  void SelectLastItem();
  // Hooks when tabbing runs past the last or first item of a level: true when handled.
  virtual bool TabPastLast(std::int16_t level);
  virtual bool TabPastFirst(std::int16_t level);
  bool tabbing = false;

  // ---- Item help (item_help.cpp) ----
  virtual std::string GetItemHelp(std::int16_t formNumber, std::int16_t item);
  virtual std::string GetHelpTopic();

  // ---- Bands of items and the form's toolbar (form_bands.cpp) ----
  // A band is a strip of the window (window coordinates; only its top and bottom count).
  // Items at or below the band's top move down by its height (FIXEDBOTTOM ones stay,
  // ELASTIC ones keep their bottom), an item straddling the top grows by it; no-shift panes
  // and overlay items stay. ShiftItemsUp is the reverse.
  void ShiftItemsDown(const Rect& band);
  void ShiftItemsUp(const Rect& band);
  // The listed items' union (list ends with 0), widened by the margin above and below,
  // closed up; the window keeps its width and loses the band's height. Callers hide the
  // items first.
  void CollapseItemBand(const std::int16_t* list, std::int32_t margin);
  // The window resized to width and its content height with every item's pane pinned, so
  // that no item moves.
  void SetWidthPinned(std::int32_t width);
  // The pane takes the item's place, size and sizing codes; the old pane is disposed and
  // the item becomes a list (kind 11).
  void ReplacePane(std::int16_t item, CPane* pane);
  // Opens the band from top to top + height and places the form's toolbar in it (the
  // maker the program installs, SetFormToolbarMaker); false without one.
  bool InsertToolbar(std::int32_t top, std::int32_t height);
  // InsertToolbar at the top, 55 scaled pixels high.
  bool InsertStandardToolbar();
  // A script button on the toolbar: false without a toolbar; true and nothing added when
  // it holds kMaxScriptButtons or the script's button of that title already; else a tool with the icon, command 1036 + n and the title
  // (the handler's name) runs "<name>:<title>" of the script host when clicked.
  bool AddToolbarButton(std::int16_t icon, const std::string& name, const std::string& title);
  // Runs the script button of the command; false when there is none or no script host.
  bool RunScriptButton(std::int32_t command);
  MFormToolbar* formToolbar = nullptr;     // a pane of the window; null without a toolbar
  std::vector<std::string> scriptButtons;  // the script names of the buttons, by index

  // ---- Overlays (form_overlays.cpp) ----
  // Scripts add items to a built-in record window through custom window definitions named
  // "<form name>_overlay" (each script host's, in host order): each definition's items are
  // appended as overlay items in one column right of the window's own items (below the
  // toolbar when there is one), the window widened to hold them with its items pinned, and
  // its minimum width grown by as much. A definition that does not read is logged and left
  // out.
  void AppendOverlays();
  std::int32_t widthBeforeOverlays = 0;
};

// Commands of the script buttons of form toolbars: 1036 + index.
constexpr std::int32_t kFirstScriptButtonCommand = 1036;
constexpr std::size_t kMaxScriptButtons = 8;
// Moves each listed item after the first one column width (less 1) to the right of the
// one before, each columns-th item starting a new row (one column step back, a row height
// less 1 lower); with width and height both non-zero every item is sized width x height.
void ArrangeItems(CForm& form, std::int16_t columns, std::int32_t width, std::int32_t height,
                  const std::vector<std::int16_t>& list);
// Whether the two panes' frames, in window coordinates, overlap.
bool OverlapsPane(const CPane& pane, const CPane& other);

// Set while forms are built and while scripts set items: no field hook runs.
extern bool gScriptHooksSuspended;
// A field's leaving, asked of its form: the field holds one while its leave notice
// (kLeaveFieldBits) goes up the command chain, and the form that validates the value puts
// its answer in the innermost one, so a leave asked while another is being answered (an
// alert's field, a script's) gets its own. Passed unless a form refused. Main thread.
class StFieldLeave {
 public:
  StFieldLeave();
  ~StFieldLeave();
  StFieldLeave(const StFieldLeave&) = delete;
  StFieldLeave& operator=(const StFieldLeave&) = delete;

  bool Passed() const { return mPassed; }
  // The form's answer to the field leaving now; nothing while no field is leaving.
  static void Answer(bool passed);

 private:
  bool mPassed = true;
  StFieldLeave* mOuter;
};

// The builder of FORM items the program installs: makes the panes of the templates in the
// form (numbered from first + 1), registering them with the form.
using FormItemBuilder = void (*)(CForm& form, const std::vector<CTemplate>& templates, std::int16_t first, Point offset);
void SetFormItemBuilder(FormItemBuilder builder);
// The maker of the panes of picture items the program installs (controls/picture.h).
using PicturePaneMaker = CPane* (*)(CForm& form, const FormItemSpec& spec, std::int16_t item);
void SetPicturePaneMaker(PicturePaneMaker maker);
// Option bits of CForm::NewListPane, and the kinds of list pane they choose.
constexpr std::int32_t kScriptEditListBit = 0x100, kScriptListBit = 0x200;
enum class ListPaneKind { kPlainList, kScriptEditList, kColumnList };
ListPaneKind ListPaneKindFor(std::int16_t formID, std::int32_t optionBits);
// The maker of list panes the list layer installs (lists/).
using ListPaneMaker = CPane* (*)(CForm& form, ListPaneKind kind);
void SetListPaneMaker(ListPaneMaker maker);
// The maker of item scroll panes the program installs (controls/): a framed border at the
// frame (window coordinates) with the sizing codes, holding a scroll pane with a vertical
// bar and no size box; answers the scroll pane.
using ScrollPaneMaker = CPane* (*)(CForm& form, const Rect& frame, std::uint8_t hSizing, std::uint8_t vSizing);
void SetScrollPaneMaker(ScrollPaneMaker maker);
// The maker of form toolbars the program installs (controls/toolbar.h): a toolbar pane
// placed in the window at the band (window coordinates), owned by the window.
using FormToolbarMaker = MFormToolbar* (*)(CForm& form, const Rect& band);
void SetFormToolbarMaker(FormToolbarMaker maker);

// The FORM coordinate scaled: rounded to nearest.
std::int32_t ScaleRound(double value, double scale);
