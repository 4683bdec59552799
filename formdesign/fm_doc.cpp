/*
 * Runs a form designer window: one form layout, split into numbered sections of items, edited
 * through a layout pane with rulers, a tool palette and menu commands. Palette hits mostly turn
 * into command numbers, and DoCommand either edits the layout directly or builds a task, runs it
 * and hands it to SetTask for undo. A direct edit marks the document with SetDirty, and Dawdle
 * writes a copy to an autosave file while the document stays modified. The current section is
 * reached through Items(), which tasks, searches and dialogs share. InitDesigner has to succeed
 * before InitNewDocument or OpenFile fills the window.
 */
#include "formdesign/fm_doc.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "controls/goto_page.h"
#include "controls/icon_pane.h"
#include "controls/scroll_pane.h"
#include "controls/toolbar.h"
#include "dialogs/font_style_window.h"
#include "dialogs/form_test_window.h"
#include "dialogs/layout_form_window.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "documents/recent_documents.h"
#include "documents/signing_readiness.h"
#include "formdesign/cm_ruler.h"
#include "formdesign/designer_names.h"
#include "formdesign/designer_tasks.h"
#include "formdesign/fm_pane.h"
#include "formdesign/form_options_window.h"
#include "formdesign/image_options_window.h"
#include "formdesign/layout_names.h"
#include "formdesign/layout_thumbnail.h"
#include "formdesign/list_item_pane.h"
#include "formdesign/list_options_window.h"
#include "formdesign/visibility_window.h"
#include "forms/field_item.h"
#include "forms/form_layout_file.h"
#include "forms/list_item.h"
#include "forms/pict_item.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/calculation_dialog.h"
#include "foundation/gdiplus_image.h"
#include "output/printer_chooser.h"
#include "output/printers.h"
#include "platform/ui_port.h"
#include "platform/window/drag_drop.h"
#include "platform/window/window_system.h"
#include "reports/plugin_install.h"
#include "storage/autosave.h"
#include "storage/file_types.h"
#include "storage/plugin_folders.h"
#include "storage/text_file_prompts.h"
#include "storage/x_data_file.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/drop_target.h"
#include "ui/framework/find_text.h"
#include "ui/framework/form_item.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/view.h"
#include "ui/framework/window.h"

namespace fs = std::filesystem;

namespace {

// Open designer documents in the order they were set up. The pointers do not own anything:
// InitDesigner adds a document and Dispose takes it out, and OpenFormDocument searches the list to
// avoid a second window on the same file.
std::vector<CFMDoc*> sOpen;
// The format used when nothing is selected. It is shared by the open documents, so a fill colour
// set with no selection in one window also applies to items created in another.
Owned<CFormItem> sDefaultFormat;
const ProcessStateReset kReset([] {
  sOpen.clear();
  sDefaultFormat.reset();
});

// The size is deliberately larger than ordinary paper: FitFormToPage cuts it down to what lies
// between the margins. On paper of 612 by 792 with margins left at 36, a new form becomes 540 by
// 720.
constexpr std::int16_t kNewFormSize = 10000, kNewFormSpacing = 20, kNewFormMargin = 36;
constexpr std::uint32_t kAutosaveTicks = 1800;
constexpr float kZoomStep = 0.25f;
// Marks command numbers that DoCommand passes straight to the base class before looking at its own
// cases.
constexpr std::int32_t kItemCommandBit = 0x4000000;
constexpr std::int32_t kRevert = 7, kUndo = 16, kTypeStyle = 13099, kFind = 3007, kFindAgain = 3028, kSetComment = 13456, kPageLayout = 201, kVisibility = 13813, kListOptions = 13003, kFormOptions = 13002;
constexpr std::int32_t kShowGuides = 13001, kShowFormulas = 13006, kShowBaselines = 13007, kShowInvisibles = 13008,
                       kShowConditionalInvisibles = 13009, kShowObjectNumbers = 13010;
constexpr std::int16_t kFirstToolItem = 4, kLastToolItem = 11;

struct Kind {
  FourCharCode type;
  const char* name;
};
constexpr Kind kKinds[] = {{MakeFourCharCode("INVC"), "Invoice/Receipt"}, {MakeFourCharCode("STMT"), "Statement/Name label"},
                           {MakeFourCharCode("REMT"), "Remittance"},      {MakeFourCharCode("JOB_"), "Job"},
                           {MakeFourCharCode("ASST"), "Asset"},           {MakeFourCharCode("PROD"), "Item"},
                           {MakeFourCharCode("REPT"), "Context-free/Report"}};

// The tool each palette button stands for (items 4 to 11).
std::int16_t ToolOfItem(std::int16_t item) {
  // Item 9 has no case of its own and yields the arrow tool through the default, as does an item
  // outside the palette. ItemOfTool searches this mapping backwards, so the two cannot drift apart
  // when a case is added.
  switch (item) {
    case 4: return kRectTool;
    case 5: return kRoundRectTool;
    case 6: return kLineTool;
    case 7: return kPictureTool;
    case 8: return kTextTool;
    case 10: return kFieldTool;
    case 11: return kListTool;
    default: return kArrowTool;
  }
}

std::int16_t ItemOfTool(std::int16_t tool) {
  for (std::int16_t item = kFirstToolItem; item <= kLastToolItem; ++item)
    if (ToolOfItem(item) == tool) return item;
  return CFMDoc::B_ARROW;
}

// Palette buttons that send a menu command: align (12-17), arrange (18-21), text
// alignment (23-25).
std::int32_t CommandOfItem(std::int16_t item) {
  // Indexed by item minus 12: item 12 gives 140, item 16 gives 139 and item 25 gives 40. The 0 at
  // item 22 means that the item sends no command, and ItemHit then goes on to its other branches.
  static constexpr std::int32_t kCommands[] = {140, 141, 142, 143, 139, 138, 144, 145, 146, 147, 0, 41, 42, 40};
  if (item < 12 || item > 25) return 0;
  return kCommands[item - 12];
}

std::uint32_t NowTicks() { return gWindowSystem ? gWindowSystem->TickCount() : Ticks(); }

// A format record and mask for a format command; false for a code that is none.
bool FormatOfCommand(std::int32_t code, const CFormItem& current, FormItemAttributes& f, std::uint32_t& mask) {
  using A = FormItemAttributes;
  // Each branch writes the value into the record and names the written attribute in the mask. The
  // rest of the record stays as the caller filled it, and the mask keeps it from being applied.
  // Codes 40, 41 and 42 mean right, left and centre.
  if (code >= 40 && code <= 42) {
    f.alignment = code == 40 ? kAlignRight : code == 41 ? kAlignLeft : kAlignCentre;
    mask = A::kAlignment;
  } else if (code == 1400 || code == 1401 || code == 1499 || (code >= 1402 && code <= 1417)) {
    // From 1402 upwards the code minus 1401 is the width, so 1402 gives 1 and 1417 gives 16.
    // Widths below 1 have codes of their own.
    f.penWidth = code == 1400 ? 0.0f : code == 1401 ? 0.5f : code == 1499 ? 0.25f : float(code - 1401);
    mask = A::kPenWidth;
  } else if (code >= 1460 && code <= 1462) {
    // 1460 clears both flags, 1461 sets the single arrow, and 1462 sets both flags.
    f.arrow = code >= 1461;
    f.doubleArrow = code == 1462;
    mask = A::kArrows;
  } else if (code >= 1470 && code <= 1472) {
    f.lineCap = std::int16_t(code - 1470);
    mask = A::kLineCap;
  } else if (code >= 1486 && code <= 1488) {
    f.lineStyle = code == 1486 ? kDottedLine : code == 1487 ? kDashedLine : kSolidLine;
    mask = A::kLineStyle;
  } else if (code >= 2050 && code <= 2053) {
    // The two only-attributes and the two not-on attributes exclude each other.
    const bool on[] = {!current.firstPageOnly, !current.lastPageOnly, !current.notOnFirstPage, !current.notOnLastPage};
    // Each command is a toggle judged by the current item. If that item is already last page only,
    // on[1] is false and 2051 writes false, turning the attribute off; the three attributes not
    // named by the code are written as false.
    f.firstPageOnly = code == 2050 && on[0];
    f.lastPageOnly = code == 2051 && on[1];
    f.notOnFirstPage = code == 2052 && on[2];
    f.notOnLastPage = code == 2053 && on[3];
    static constexpr std::uint32_t kMasks[] = {0x1A, 0x1C, 0x0E, 0x16};
    mask = kMasks[code - 2050];
  } else if (code == 2060) {
    f.shadow = !current.shadow;
    mask = A::kShadow;
  } else if (code >= 10200 && code <= 10210) {
    // Eleven codes cover 0 to 100 in steps of ten: 10205 gives 50. UpdateMenus does the reverse
    // calculation for its check mark.
    f.fillOpacity = std::uint8_t((code - 10200) * 10);
    mask = A::kFillOpacity;
  } else if (code >= 10300 && code <= 10310) {
    f.borderOpacity = std::uint8_t((code - 10300) * 10);
    mask = A::kBorderOpacity;
  } else {
    return false;
  }
  return true;
}

bool IsFormatCommand(std::int32_t code) {
  // The record and mask are thrown away here; only the answer counts. Testing through the same
  // function keeps the accepted codes in one place.
  FormItemAttributes f;
  std::uint32_t mask = 0;
  return FormatOfCommand(code, DefaultFormatItem(), f, mask);
}

}  // namespace

std::string FormKindName(FourCharCode formType) {
  for (const Kind& kind : kKinds)
    if (kind.type == formType) return kind.name;
  return {};
}

// Rests on FormKindName giving an empty string for a type missing from kKinds, so a new kind needs
// a table entry with a name that is not empty.
bool IsFormLayoutType(FourCharCode fileType) { return !FormKindName(fileType).empty(); }

CFormItem& DefaultFormatItem() {
  // Made at the first request and kept until the process state is reset, so a reference to it
  // should not be held across a reset.
  if (!sDefaultFormat) sDefaultFormat = NewDefaultFormatItem();
  return *sDefaultFormat;
}

const std::vector<CFMDoc*>& OpenFormDocuments() { return sOpen; }

// ---- Building ----

bool CFMDoc::InitDesigner(FourCharCode type) {
  // The layout starts with one empty section because sections are numbered from 1 and
  // currentSection must point at an existing one. The page rectangles are read after the layout is
  // replaced, since they come from the print record kept in it.
  sOpen.push_back(this);
  DefaultFormatItem();
  formType = type;
  layout = FormLayout();
  layout.fileType = type;
  layout.sections.emplace_back();
  currentSection = 1;
  ReadPageRects();
  if (!InitForm(kFormsDesignerForm, nullptr, nullptr)) return false;
  if (InsertStandardToolbar())
    if (CToolbar* toolbar = Toolbar()) toolbar->Rebuild(kDesignerToolSet, false, false);
  // The palette buttons exist only after InitForm has built the window. ChooseTool follows, so
  // that the pane and the buttons agree on the arrow from the start.
  for (std::int16_t item = kFirstToolItem; item <= kLastToolItem; ++item)
    if (auto* button = dynamic_cast<CXIconPane*>(GetPane(item))) button->toggleKind = 1;
  ChooseTool(B_ARROW, true);
  RegisterDropTarget();
  if (pane) pane->BecomeTarget();
  return true;
}

CPane* CFMDoc::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  const Rect& b = spec.bounds;
  switch (item) {
    // The scroll pane is built first because the layout pane lives inside its interior rectangle,
    // which is measured after the scroll bars are made. Document, scroll pane and layout pane then
    // get pointers to each other. The outer scroll pane is what is returned as the installed item.
    case L_FMPANE: {
      scroller = new CScrollPane;
      scroller->InitPane(window, this, std::int16_t(b.Width()), std::int16_t(b.Height()), b.left, b.top, spec.hSizing,
                         spec.vSizing);
      scroller->MakeScrollBars(true, true);
      Rect interior;
      scroller->GetInteriorRect(interior);
      pane = new CFMPane;
      pane->InitPanorama(scroller, this, std::int16_t(interior.Width()), std::int16_t(interior.Height()), interior.left,
                         interior.top, ELASTIC, ELASTIC);
      pane->InitFMPane(this);
      scroller->InstallContent(pane);
      pane->SetScrollPane(scroller);
      scroller->lineAmount = {16, 16};
      scroller->wantsClicks = true;  // clicks reach the layout pane inside
      return scroller;
    }
    case L_HRULER:
    case L_VRULER: {
      // The layout pane has to come before the rulers in the form's item list, because a ruler is
      // tied to it as it is made. Otherwise the failure is logged and no ruler is installed.
      if (!pane) {
        LogMessage("[FAIL] CFMDoc::InstallListPane");
        return nullptr;
      }
      auto* ruler = new CCMRuler;
      ruler->InitRuler(window, this, b, item == L_HRULER, spec.hSizing, spec.vSizing);
      // The ruler reads the pane's own zoom through this pointer, so a zoom change needs no
      // copying, but the ruler must not use it once the pane is gone.
      ruler->zoom = &pane->zoom;
      (item == L_HRULER ? hRuler : vRuler) = ruler;
      (item == L_HRULER ? pane->hRuler : pane->vRuler) = ruler;
      return ruler;
    }
    default: return CForm::InstallListPane(spec, item);
  }
}

void CFMDoc::InitNewDocument() {
  // Starts a blank form; InitDesigner must have run, since the paper rectangles and the first
  // section are expected to be there.
  layout.formWidth = layout.formHeight = kNewFormSize;
  layout.hSpacing = layout.vSpacing = kNewFormSpacing;
  layout.margins = {kNewFormMargin, kNewFormMargin, kNewFormMargin, kNewFormMargin};
  layout.copiesFunction = "1";
  layout.hideFormulas = 0;
  layout.showBaselines = layout.showInvisibles = 1;
  layout.hideConditionalInvisibles = 0;
  path.clear();
  // FitFormToPage lays out the page itself when it changes something. The explicit call covers the
  // case where nothing needed changing.
  if (!FitFormToPage()) LayOutPage();
  BuildSectionMenu();
  SetTitleForKind("Untitled");
  // Cleared at the end, so that setting up an untouched new form does not count as an edit and
  // does not start autosaving.
  modified = dirty = false;
  if (window) {
    CWindow::SetModifiedMark(window, false);
    CWindow::Select(window);
  }
  if (pane) pane->BecomeTarget();
}

// ---- Autosave ----

void CFMDoc::Autosave() {
  // The file is created once, named after the saved form or "Custom Form", and later autosaves
  // write to the same path. If creation fails the method returns before lastAutosave is updated,
  // so Dawdle tries again at a later idle call.
  if (autosavePath.empty()) {
    Str255 name;
    StringToPStr(path.empty() ? std::string("Custom Form") : fs::path(path).stem().string(), name);
    CXDataFile* made = MakeAutosaveFile(name, formType);
    if (!made) return;
    autosavePath = made->GetPath();
    made->Dispose();
  }
  Owned<CXDataFile> file(new CXDataFile(autosavePath.c_str()));
  // Writes the layout without clearing the modified flag: an autosave is not a save by the user.
  // Dispose removes the file.
  WriteLayout(*file, true);
  lastAutosave = NowTicks();
}

void CFMDoc::Activate() {
  CDocumentForm::Activate();
  // While an item is being edited in place the pane does not take the keyboard target, so coming
  // back to the window leaves the typing where it was.
  if (pane && !pane->EditedItem()) pane->BecomeTarget();
  SelectPendingObject();
}

void CFMDoc::SelectPendingObject() {
  // Not before the layout is in the window: the window activates while it is built.
  if (!mLaidOut) return;
  // Object numbers count from 1 in the current section, and 0 means no request. The request is
  // cleared before it is checked, so a number beyond the last object is dropped instead of being
  // tried again at each activation.
  const std::int16_t number = mObjectToSelect;
  mObjectToSelect = 0;
  FormItemList& items = Items();
  if (!pane || number < 1 || std::size_t(number) > items.size()) return;
  pane->DeselectAllBut(items[std::size_t(number - 1)].get());
  pane->RevealItem(*items[std::size_t(number - 1)]);
}

void CFMDoc::Dawdle(std::uint32_t& wantedTicks) {
  CDocumentForm::Dawdle(wantedTicks);
  // An unmodified document needs no autosave and asks for no idle time. A modified one is either
  // written now or asks to be woken when the interval since the last write has passed.
  if (!modified) return;
  if (NowTicks() - lastAutosave >= kAutosaveTicks) Autosave();
  else WantIdleAfter(wantedTicks, NowTicks(), lastAutosave, kAutosaveTicks);
}

// ---- Page ----

bool CFMDoc::FitFormToPage() {
  // The strips the printer cannot reach, in the order of layout.margins: left, top, right, bottom.
  // A margin is only ever widened here: with a strip of 18, a margin of 10 becomes 18 while one of
  // 36 stays.
  const std::array<std::int32_t, 4> bands{printable.left - paper.left, printable.top - paper.top,
                                          paper.right - printable.right, paper.bottom - printable.bottom};
  bool changed = false;
  for (std::size_t i = 0; i < 4; ++i) {
    if (layout.margins[i] >= bands[i]) continue;
    layout.margins[i] = std::int16_t(bands[i]);
    changed = true;
  }
  // Uses the margins as just widened, so the order matters. The form is shrunk but not enlarged,
  // and the size stops at 0 if the margins take up the whole paper.
  const std::int32_t width = paper.Width() - layout.margins[0] - layout.margins[2];
  const std::int32_t height = paper.Height() - layout.margins[1] - layout.margins[3];
  if (layout.formWidth > width) {
    layout.formWidth = std::int16_t(std::max(0, width));
    changed = true;
  }
  if (layout.formHeight > height) {
    layout.formHeight = std::int16_t(std::max(0, height));
    changed = true;
  }
  // The result tells callers that the layout was altered, which EditPageLayout and PageSetup use
  // to inform the user and InitNewDocument uses to avoid a second layout.
  if (changed) LayOutPage();
  return changed;
}

void CFMDoc::LayOutPage() {
  if (!pane) return;
  const float zoom = pane->zoom;
  // Layout coordinates start at the form's top left corner, inside the margins, so the sheet
  // begins at negative values. With a left margin of 36 the sheet's left is -36, and the extra 40
  // puts the area's left at -76, or -152 at zoom 2.
  const Rect sheet = paper.Offset(-paper.left - layout.margins[0], -paper.top - layout.margins[1]);
  const auto grown = [zoom](std::int32_t v) { return std::int32_t(std::lround(v * zoom)); };
  const Rect area{grown(sheet.left - 40), grown(sheet.top - 40), grown(sheet.right + 40), grown(sheet.bottom + 40)};
  pane->SetBounds(area);
  // The sheet's middle in the middle of the view, its top at the top.
  const Point start{std::clamp((area.left + area.right - pane->width) / 2, area.left, std::max(area.left, area.right - pane->width)),
                    area.top};
  // Scrolls on the first layout or when the old position lies outside the new bounds. Otherwise
  // the user's place in the form is kept.
  if (pane->position.x < area.left || pane->position.x > area.right || pane->position.y < area.top ||
      pane->position.y > area.bottom || !mLaidOut)
    pane->ScrollTo(start, false);
  // From here on SelectPendingObject may act; before this it leaves a waiting object number
  // untouched.
  mLaidOut = true;
  UpdateRulers();
  // An x of 0 is taken as no click yet, and gets a default point halfway across the form and a
  // third of the way down.
  if (pane->lastClick.x == 0) pane->lastClick = {layout.formWidth / 2, layout.formHeight / 3};
  pane->Refresh();
}

void CFMDoc::UpdateRulers() {
  if (!pane) return;
  if (hRuler) {
    // The rulers start from the pane's frame, so this has to run again whenever that frame moves,
    // or the scale no longer matches the items.
    hRuler->origin = -pane->frame.left;
    hRuler->Refresh();
  }
  if (vRuler) {
    vRuler->origin = -pane->frame.top;
    vRuler->Refresh();
  }
}

// ---- Sections ----

FormItemList& CFMDoc::Items() {
  // Guarantees a valid section whatever happened before: an empty layout gets one, and the number
  // is held between 1 and the section count. The returned reference belongs to that section, so
  // fetch it again after sections are added or deleted.
  if (layout.sections.empty()) layout.sections.emplace_back();
  currentSection = std::clamp<std::size_t>(currentSection, 1, layout.sections.size());
  return layout.sections[currentSection - 1];
}

std::string CFMDoc::SectionMenuText() const {
  std::string text;
  // Two sections give "1;2;(-;Add;Delete". A leading "(" disables a line and "(-" is a divider, as
  // in Mac menu strings. ItemHit relies on this order: after the numbers come divider, Add and
  // Delete.
  for (std::size_t n = 1; n <= layout.sections.size(); ++n) text += std::to_string(n) + ";";
  text += "(-;";
  text += layout.sections.size() < kMaxFormSections ? "Add;" : "(Add;";
  text += layout.sections.size() > 1 ? "Delete" : "(Delete";
  return text;
}

void CFMDoc::BuildSectionMenu() {
  // Setting the popup item after the choices are replaced brings the shown line back to the
  // current section, even if the user had just picked Add, Delete or the divider.
  if (auto* popup = dynamic_cast<MFormItem*>(GetPane(M_SECTION))) popup->SetChoices(SectionMenuText());
  if (GetPane(M_SECTION)) SetPopupItem(M_SECTION, std::int16_t(currentSection));
}

void CFMDoc::SelectSection(std::size_t number) {
  // A number outside the range is ignored. An open list edit ends first, because it belongs to the
  // section being left.
  if (number < 1 || number > layout.sections.size()) return;
  if (pane) pane->EndListEdit();
  // The last task works on the list it was made for.
  SetTask(nullptr);
  currentSection = number;
  if (GetPane(M_SECTION)) SetPopupItem(M_SECTION, std::int16_t(number));
  if (pane) pane->Refresh();
}

void CFMDoc::AddSection() {
  if (layout.sections.size() >= kMaxFormSections) return;
  // The task is dropped before the sections grow, because it refers to one section's list and
  // growing may move the lists.
  SetTask(nullptr);
  layout.sections.emplace_back();
  // The menu is rebuilt before the new section is selected, so that the popup already has a line
  // with its number.
  BuildSectionMenu();
  SelectSection(layout.sections.size());
  SetDirty();
}

bool CFMDoc::DeleteSection() {
  if (layout.sections.size() <= 1) return false;
  // An empty section goes without a question. For one with objects, anything but the first button
  // keeps it.
  if (!Items().empty() &&
      DoAlert("Really delete section?",
              "There are objects on this section that will be deleted. This action is not undoable. Proceed to delete "
              "section?",
              0, nullptr, "Delete Section", "Don't Delete", nullptr, 0) != 1)
    return false;
  if (pane) pane->EndListEdit();
  // Both the list edit and the last task refer to items that are about to be destroyed, so they
  // are let go before the erase.
  SetTask(nullptr);
  layout.sections.erase(layout.sections.begin() + std::ptrdiff_t(currentSection - 1));
  // Deleting section 3 of 3 leaves 2 current; deleting 1 of 3 leaves the number at 1, which is now
  // the former second section.
  currentSection = std::min(currentSection, layout.sections.size());
  BuildSectionMenu();
  SetDirty();
  if (pane) pane->Refresh();
  return true;
}

// ---- Tasks and state ----

void CFMDoc::SetTask(CTask* task) {
  // Passing null leaves nothing to undo. EditVisibility, EditListOptions and EditPicture do so
  // after changing items without a task, because an older task would otherwise be undone on top of
  // a change it knows nothing about.
  SetLastTask(task);
  UpdateUndoItem();
  if (window) CWindow::SetModifiedMark(window, modified);
}

void CFMDoc::SetDirty() {
  // Used for changes made outside a task. It sets the flags that Dawdle and UpdateMenus look at,
  // so a direct edit that leaves it out would neither be autosaved nor enable Save.
  modified = dirty = true;
  if (window) CWindow::SetModifiedMark(window, true);
}

void CFMDoc::SetTitleForKind(const std::string& name) {
  if (window) CWindow::SetTitle(window, name + " [" + FormKindName(formType) + "]");
}

CToolbar* CFMDoc::Toolbar() const { return dynamic_cast<CToolbar*>(formToolbar); }

DesignerView CFMDoc::View() const {
  DesignerView view;
  // The layout stores formulas and conditional invisibles as hide flags but plain invisibles as a
  // show flag, so two of the values are turned round here. Object numbers are a setting of the
  // document, not of the layout.
  view.showFormulas = !layout.hideFormulas;
  view.showInvisibles = layout.showInvisibles != 0;
  view.showConditionalInvisibles = !layout.hideConditionalInvisibles;
  view.showObjectNumbers = showObjectNumbers;
  return view;
}

void CFMDoc::DoFormatting(std::int32_t code) {
  if (!pane) return;
  const std::vector<CFormItem*> selected = SelectedItems(Items());
  // The first selected item stands for the whole selection. A toggle such as shadow is decided by
  // it: if it has a shadow, the command writes "off" for the others too.
  const CFormItem& current = selected.empty() ? DefaultFormatItem() : *selected.front();
  FormItemAttributes record;
  current.GetAttributes(record);
  std::uint32_t mask = 0;
  if (!FormatOfCommand(code, current, record, mask)) {
    LogMessage("[FAIL] CFMDoc::DoFormatting: unimplemented format %d", int(code));
    return;
  }
  // The record holds all attributes of the current item, so the mask is what keeps its unrelated
  // ones from spreading to the rest of the selection.
  auto* task = new CFormatTask(Items(), pane, &DefaultFormatItem(), mask, record, 0);
  task->DoTask();
  SetTask(task);
}

void CFMDoc::FindItem(bool withDialog) {
  if (withDialog && !AskFindText(this)) return;
  const std::string text = SharedFindText();
  FormItemList& items = Items();
  if (text.empty() || items.empty()) return;
  const std::vector<CFormItem*> selected = SelectedItems(items);
  // PositionOf counts from 1, so taken as an index it already points to the item after the
  // selected one: the third of five gives index 3, the fourth item. The remainder makes the last
  // item wrap round to index 0. With no selection or several items the search starts at the first.
  const std::size_t start = selected.size() == 1 ? PositionOf(items, selected.front()) % items.size() : 0;
  const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  // Text made only of digits also matches an object by its number. The limit of five digits keeps
  // the conversion in range, and 0 stands for no number because objects count from 1.
  const std::size_t number = digits && text.size() < 6 ? std::size_t(std::stoul(text)) : 0;
  // One full round, so the item selected at the start is tried last and can be found again if it
  // is the only match.
  for (std::size_t n = 0; n < items.size(); ++n) {
    const std::size_t at = (start + n) % items.size();
    if (at + 1 != number && !ItemHoldsText(*items[at], text)) continue;
    if (pane) {
      pane->DeselectAllBut(items[at].get());
      pane->RevealItem(*items[at]);
    }
    return;
  }
  if (pane) pane->DeselectAllBut(nullptr);
  if (!HeadlessFlag) SysBeep();
}

bool CFMDoc::DropPictureFile(const std::string& file, Point point) {
  if (!pane) return false;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // A file that could not be opened leaves the stream neither good nor at its end, and is refused
  // before the bytes are used.
  if (!in.good() && !in.eof()) return false;
  return AddPicture(bytes, point, kTaskDrop);
}

bool CFMDoc::AddPicture(const std::string& bytes, Point point, std::int16_t taskKind) {
  if (!pane) return false;
  // The decoded image serves to check the bytes and get the size; the item itself keeps the bytes
  // as they were supplied.
  Owned<CGDIPlusImage> image(new CGDIPlusImage(bytes));
  if (!image->IsValid()) return false;
  Owned<CFormItem> item = NewItemForTool(kPictureTool, formType, point);
  auto* picture = static_cast<CPictItem*>(item.get());
  ApplyDefaultFormat(*picture, DefaultFormatItem());
  picture->option = kPictureImported;
  picture->imageType = MakeFourCharCode("GRAF");
  picture->imageBytes = bytes;
  const std::int32_t w = image->Width(), h = image->Height();
  // Centres the picture on the point. The right and bottom edges are built from the left and top
  // plus the full size, so odd sizes lose nothing: a width of 101 at x 200 runs from 150 to 251.
  picture->rect = {point.x - w / 2, point.y - h / 2, point.x - w / 2 + w, point.y - h / 2 + h};
  // The new picture becomes the sole selection. It is marked before the task runs, through a
  // pointer that stays good because moving the owner does not move the item.
  pane->DeselectAllBut(nullptr);
  picture->selected = true;
  FormItemList added;
  added.push_back(std::move(item));
  auto* task = new CCreateTask(Items(), pane, std::move(added), taskKind);
  task->DoTask();
  SetTask(task);
  return true;
}

bool CFMDoc::AcceptDrag(CDropTarget& target, WParam, Point point) {
  // Kept because DropData is not given a point of its own. Accepting takes exactly one file, and
  // the extension is compared letter for letter, so ".Png" is refused.
  mDropPoint = point;
  const ::DropData* data = target.Data();
  if (!data || data->files.size() != 1) return false;
  const std::string extension = fs::path(data->files.front()).extension().string();
  for (const char* picture : {".png", ".PNG", ".jpg", ".JPG", ".jpeg", ".JPEG"})
    if (extension == picture) return true;
  return false;
}

void CFMDoc::DropData(CDropTarget& target) {
  const ::DropData* data = target.Data();
  // Checks the data again rather than relying on AcceptDrag, then converts the remembered point to
  // layout coordinates, where items have their rectangles.
  if (!data || data->files.size() != 1 || !pane || !window) return;
  DropPictureFile(data->files.front(), pane->ToLayout({mDropPoint.x + pane->originH, mDropPoint.y + pane->originV}));
}

void CFMDoc::EditVisibility() {
  if (pane) pane->EndInPlaceEdit();
  const std::vector<CFormItem*> selected = SelectedItems(Items());
  VisibilityValue value = VisibilityOf(selected);
  // One value is edited for the whole selection. If the window is cancelled or nothing is applied,
  // the undo task and the modified state stay as they were.
  if (!RunVisibilityWindow(value) || !ApplyVisibility(selected, value)) return;
  SetTask(nullptr);
  SetDirty();
  if (pane) pane->Refresh();
}

bool CFMDoc::EditListOptions(CListItem* list) {
  if (pane) pane->EndInPlaceEdit();
  const std::vector<CFormItem*> selected = SelectedItems(Items());
  // Without a list given, as from the menu command, the first selected item is used if it is a
  // list; with any other item nothing happens.
  if (!list) list = selected.empty() ? nullptr : dynamic_cast<CListItem*>(selected.front());
  if (!list || !RunListOptions(*list, layout)) return false;
  SetTask(nullptr);
  SetDirty();
  if (pane) pane->Refresh();
  return true;
}

void CFMDoc::EditPageLayout() {
  if (pane) pane->EndInPlaceEdit();
  if (FitFormToPage())
    DoAlert("The form size and/or margins will be adjusted to suit the new printer.",
            "The default page size for the printer you have chosen is too small to accommodate the current form size "
            "or the current margins are too small for this printer.",
            0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  // The record is filled after the form has been fitted, so the window opens with sizes the page
  // can hold.
  PageLayoutRecord record = PageOfLayout(layout);
  record.paper = paper;
  record.page = printable;
  record.designerMode = true;
  if (!RunLayoutForm(record)) return;
  // The accepted values go back into the layout before LayOutPage, which computes the sheet from
  // the new margins.
  PutPageIntoLayout(record, layout);
  SetTask(nullptr);
  SetDirty();
  LayOutPage();
}

void CFMDoc::ReadPageRects() {
  PrintRecord record = LayoutPrintRecord(layout);
  PreparePrinter(record, false);
  GetPrintRecordPageRects(record, paper, printable);
}

bool CFMDoc::PageSetup() {
  if (pane) pane->EndInPlaceEdit();
  // The old paper is remembered because GetPrintRecordPageRects overwrites it, and the later test
  // needs to know whether the page grew.
  const Rect before = paper;
  PrintRecord record = LayoutPrintRecord(layout);
  PreparePrinter(record);
  const bool accepted = AskPageSetup(record);
  if (accepted) {
    SetLayoutPrintRecord(layout, record);
    GetPrintRecordPageRects(record, paper, printable);
    // A smaller page trims the form with a notice. A larger page does not enlarge it, so the user
    // is pointed to the Layout command instead.
    if (FitFormToPage()) {
      DoAlert("The page size you have chosen is too small to accommodate the current form size.",
              "The form size will be adjusted to fit the new page size.", 0, nullptr, kDefaultButtons, nullptr, nullptr,
              0);
    } else if (paper.right > before.right || paper.bottom > before.bottom) {
      DoAlert("If you want your form to use the entire page, you need to use the Layout command to adjust the form size.",
              "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    }
    LayOutPage();
    SetTask(nullptr);
    SetDirty();
  }
  if (pane) pane->Refresh();
  return accepted;
}

bool CFMDoc::ReadyForSigning() {
  if (pane) pane->EndInPlaceEdit();
  static const SigningTexts kForms{PlugInFolder::CustomForms,
                                   "There is no Custom Forms folder",
                                   "You should save this form into Brantovale Custom Plug-Ins/Forms in order to sign it",
                                   "Form document must be saved into Brantovale Custom Plug-Ins/Forms in order to sign it",
                                   "Save Form now?",
                                   "Save into the Custom Forms folder?",
                                   "Don't Save As"};
  // The two callbacks let the shared check save this document, or ask for another place, without
  // knowing its class. DoCommand opens signing only when this returns true.
  return ::ReadyForSigning(kForms, path, modified, [this] { return Save(); }, [this] { AskSaveAs(); });
}

void CFMDoc::EditComment() {
  if (pane) pane->EndInPlaceEdit();
  HelpTextRecord record;
  record.text = layout.comment;
  record.version = layout.formVersionText;
  if (!EditHelpText(record)) return;
  layout.comment = record.text;
  // At most six characters of the version are kept: "1.2.345" becomes "1.2.34". A shorter text
  // stays as it is.
  layout.formVersionText = record.version.substr(0, 6);
  SetDirty();
}

void CFMDoc::ChooseTypeStyle() {
  if (!pane) return;
  pane->EndInPlaceEdit();
  const std::vector<CFormItem*> selected = SelectedItems(Items());
  const CFormItem& current = selected.empty() ? DefaultFormatItem() : *selected.front();
  FontStyleRecord record;
  // A stored size of 0 is shown as 12, and an accepted unmixed dialog then writes the size from
  // the record.
  record.size = current.size == 0 ? 12 : current.size;
  record.style = std::uint8_t(current.style);
  record.hasLeading = true;
  record.leading = current.leading;
  // One item that differs from the first in font, size or style is enough to make the selection
  // mixed. Leading is not compared, and it is in the mask in both cases.
  for (CFormItem* item : selected)
    if (item->font != current.font || item->size != current.size || item->style != current.style) record.mixed = true;
  std::int16_t fontNumber = current.font;
  if (!ChooseFontForItem(layout.fonts, record, fontNumber)) {
    pane->Refresh();
    return;
  }
  FormItemAttributes f;
  current.GetAttributes(f);
  f.font = fontNumber;
  f.size = record.size;
  f.leading = record.leading;
  std::uint32_t mask = FormItemAttributes::kLeading;
  std::uint16_t styleMask = 0xFFFF;
  if (record.mixed) {
    // What was left mixed stays as each item had it.
    if (record.fontChanged) mask |= FormItemAttributes::kFont;
    if (record.sizeChanged) mask |= FormItemAttributes::kSize;
    // In a mixed selection the style mask limits the change to the bits the user touched. With set
    // bits 1 and clear bits 2 the mask is 3: the first bit goes on, the second off, and the other
    // bits are left to each item. A mask of 0 leaves style out of the task.
    f.style = record.setBits;
    styleMask = std::uint16_t(record.setBits | record.clearBits);
    if (styleMask) mask |= FormItemAttributes::kStyle;
  } else {
    f.style = record.style;
    mask |= FormItemAttributes::kFont | FormItemAttributes::kSize | FormItemAttributes::kStyle;
  }
  auto* task = new CFormatTask(Items(), pane, &DefaultFormatItem(), mask, f, styleMask);
  task->DoTask();
  SetTask(task);
}

bool CFMDoc::AddNamesToStringList(CFieldList& list) { return AddLayoutNamesToStringList(formType, Items(), list); }

std::vector<std::string> CFMDoc::InsertNames() { return LayoutInsertNames(formType, Items()); }

std::vector<std::string> CFMDoc::ExpressionNames(const std::vector<std::string>& insertNames) const {
  // Group separators are left out because they divide the insert menu and are not names an
  // expression could use.
  std::vector<std::string> names = LayoutNames(layout);
  for (const std::string& name : insertNames)
    if (name != kNameGroupSeparator) names.push_back(name);
  return names;
}

bool CFMDoc::EditPicture(CPictItem& picture) {
  if (pane) pane->EndInPlaceEdit();
  // The names are fetched once and used twice: plain for inserting and, joined with the layout's
  // own names, for expressions.
  const std::vector<std::string> fields = InsertNames();
  if (!EditPictureOptions(picture, ExpressionNames(fields), fields)) return false;
  SetTask(nullptr);
  SetDirty();
  if (pane) pane->Refresh();
  return true;
}

bool CFMDoc::EditField(CFieldItem& field) {
  FieldDialogSpec spec;
  spec.kind = kLayoutCalculation;
  // The fields of the records the kind prints and the layout's own variables.
  spec.fields = InsertNames();
  spec.names = ExpressionNames(spec.fields);
  spec.unknownAreErrors = false;
  spec.text = field.expression;
  spec.resultName = field.name;
  spec.wordWrap = field.wrap != 0;
  spec.alwaysCalculate = field.alwaysCalculate != 0;
  // The window's format groups are 1 number and 2 date.
  spec.formatGroup = field.formatKind == kFieldFormatNumber ? 1 : field.formatKind == kFieldFormatDate ? 2 : 0;
  spec.formatIndex = field.formatIndex;
  if (!RunCalculationDialog(spec)) return false;
  field.expression = spec.text;
  field.name = spec.resultName;
  field.wrap = spec.wordWrap;
  field.alwaysCalculate = spec.alwaysCalculate;
  // The reverse of the mapping above. A format group other than 1 or 2 is stored as no format.
  field.formatKind = spec.formatGroup == 1 ? kFieldFormatNumber : spec.formatGroup == 2 ? kFieldFormatDate : kFieldFormatNone;
  field.formatIndex = std::uint8_t(spec.formatIndex);
  SetDirty();
  if (pane) pane->Refresh();
  return true;
}

void CFMDoc::ChooseTool(std::int16_t item, bool locked) {
  // A tool chosen once serves one item; chosen twice (a double click) it stays.
  if (item != currentToolItem)
    if (auto* previous = dynamic_cast<CXIconPane*>(GetPane(currentToolItem))) previous->SetValue(0);
  // Value 2 marks a tool that stays and 1 a tool for a single item; the arrow always stays. On a
  // double click the first hit gives 1 and the second, now locked, gives 2 on the same button,
  // which is why the button is not reset when the item is unchanged.
  if (auto* button = dynamic_cast<CXIconPane*>(GetPane(item))) button->SetValue(item == B_ARROW || locked ? 2 : 1);
  currentToolItem = item;
  if (pane) pane->SetTool(ToolOfItem(item), item != B_ARROW && !locked);
}

void CFMDoc::RefreshPalette() {
  if (!pane) return;
  // After a tool served its one item the arrow is current again.
  if (pane->tool == kArrowTool && currentToolItem != B_ARROW) ChooseTool(B_ARROW, true);
  const std::size_t selected = SelectedItems(Items()).size();
  // Aligning needs at least two items to relate to each other, while arranging works with one.
  for (std::int16_t item = 12; item <= 17; ++item) selected >= 2 ? EnableItem(item) : DisableItem(item);
  for (std::int16_t item = 18; item <= 21; ++item) selected >= 1 ? EnableItem(item) : DisableItem(item);
  if (CToolbar* toolbar = Toolbar()) toolbar->UpdateCommandStates();
}

void CFMDoc::ItemHit(std::int16_t item) {
  if (item >= kFirstToolItem && item <= kLastToolItem) {
    ChooseTool(item, gClickCount >= 2);
  } else if (const std::int32_t command = CommandOfItem(item)) {
    DoCommand(command);
  } else if (item == M_SECTION) {
    const std::int16_t line = GetPopupItem(M_SECTION);
    const auto count = std::int16_t(layout.sections.size());
    if (line >= 1 && line <= count) SelectSection(std::size_t(line));
    else if (line == count + 2) AddSection();
    else if (line == count + 3) DeleteSection();
    // Runs after each choice, so a refused deletion or an Add at the limit does not leave the
    // popup on the wrong line.
    BuildSectionMenu();
  } else if (item == 27 || item == 29 || item == 34 || item == 37) {
    // The opacity, pen and attribute buttons pop up their Forms Design submenu.
    std::vector<std::int32_t> commands;
    // Each list holds command numbers, with 0 standing for a separator.
    if (item == 27) for (std::int32_t c = 10200; c <= 10210; ++c) commands.push_back(c);
    if (item == 34) for (std::int32_t c = 10300; c <= 10310; ++c) commands.push_back(c);
    if (item == 29)
      commands = {1499, 1400, 1401, 1402, 1403, 1404, 1405, 1407, 1409, 1411, 1413, 1417, 0, 1460, 1461, 1462, 0,
                  1470, 1471, 1472, 0, 1486, 1487, 1488};
    if (item == 37) commands = {2050, 2051, 2052, 2053};
    CPane* button = GetPane(item);
    if (!button) return;
    // Brings enabling and check marks in line with the selection before the popup, which is built
    // from the same commands, appears below the button.
    if (gBartender) gBartender->UpdateMenus();
    auto* menu = new CContextMenu;
    for (std::int32_t command : commands) command ? menu->AddMenuCommand(command) : menu->RequestSeparator();
    const std::int32_t chosen = menu->Show(button->LocalToScreen({button->frame.left, button->frame.bottom}));
    menu->Dispose();
    if (chosen) DoCommand(chosen);
  } else if (item == 26 || item == 28 || item == 32) {
    const std::vector<CFormItem*> selected = SelectedItems(Items());
    const CFormItem& current = selected.empty() ? DefaultFormatItem() : *selected.front();
    FormItemAttributes record;
    current.GetAttributes(record);
    std::uint32_t colour = item == 26 ? record.fillColour : item == 28 ? record.borderColour : record.textColour;
    Str255 prompt;
    StringToPStr(item == 26 ? "Choose Fill Colour" : item == 28 ? "Choose Line/Border Colour" : "Choose Text Colour",
                 prompt);
    // Cancelling the colour window returns before a task is made, so nothing enters the undo
    // state.
    if (!ChooseColour(&colour, prompt)) return;
    // The mask names just the chosen colour, plus the opacity when it is raised. Text has no
    // opacity here, so its branch sets the colour alone.
    std::uint32_t mask = 0;
    if (item == 26) {
      record.fillColour = colour;
      mask = FormItemAttributes::kFillColour;
      // A colour chosen for an unfilled item fills it.
      if (record.fillOpacity == 0) {
        record.fillOpacity = 100;
        mask |= FormItemAttributes::kFillOpacity;
      }
    } else if (item == 28) {
      record.borderColour = colour;
      mask = FormItemAttributes::kBorderColour;
      if (record.borderOpacity == 0) {
        record.borderOpacity = 100;
        mask |= FormItemAttributes::kBorderOpacity;
      }
    } else {
      record.textColour = colour;
      mask = FormItemAttributes::kTextColour;
    }
    auto* task = new CFormatTask(Items(), pane, &DefaultFormatItem(), mask, record, 0);
    task->DoTask();
    SetTask(task);
  } else {
    CDocumentForm::ItemHit(item);
  }
  // Reached by the branches that do not return early; a hit may have changed the tool or the
  // selection, which decide the state of the buttons.
  RefreshPalette();
}

// ---- Commands ----

void CFMDoc::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // Negative numbers such as -1 have this bit set as well, hence the test for a positive command
  // first.
  if (command > 0 && (command & kItemCommandBit)) {
    CDocumentForm::DoCommand(command, a, b);
    RefreshPalette();
    return;
  }
  FormItemList& items = Items();
  // Saving, printing and leaving take the text being typed first.
  if (pane && (command == kFMSave || command == kFMSaveAs || command == kFMPrint || command == 1 || command == 4))
    pane->EndInPlaceEdit();
  switch (command) {
    case kFMSave: Save(); break;
    case kFMSaveAs: AskSaveAs(); break;
    case kRevert: break;  // not offered by the designer
    case kFMPageSetup: PageSetup(); break;
    case kFMSigning:
      // The Signing window is the program's; the designer first makes the layout ready.
      if (ReadyForSigning()) CDocumentForm::DoCommand(command, a, b);
      break;
    case kFMPrint:
      // The test print works from the autosave copy, so the current state is printed without
      // saving over the user's own file. If no such file could be made, nothing is printed.
      Autosave();
      if (!autosavePath.empty()) TestPrintLayout({autosavePath});
      break;
    case kUndo:
      if (!undo.LastTask()) return;
      CDocumentForm::DoCommand(command, a, b);
      // A list taken out by the undo is no longer edited (the task owning it may go next).
      if (pane && pane->ListEditor() && !PositionOf(Items(), &pane->ListEditor()->List())) pane->EndListEdit();
      if (pane) pane->Refresh();
      break;
    case kTypeStyle: ChooseTypeStyle(); break;
    case kFind: FindItem(true); break;
    case kFindAgain: FindItem(false); break;
    case kSetComment: EditComment(); break;
    case kPageLayout: EditPageLayout(); break;
    case kVisibility: EditVisibility(); break;
    case kListOptions: EditListOptions(); break;
    case kFormOptions:
      if (pane) pane->EndInPlaceEdit();
      if (RunFormOptions(layout)) SetDirty();
      break;
    case kFMModify: {
      const std::vector<CFormItem*> selected = SelectedItems(items);
      // Acts on the first selected item, and only when it is a field.
      if (auto* field = selected.empty() ? nullptr : dynamic_cast<CFieldItem*>(selected.front())) EditField(*field);
      break;
    }
    case kFMCut:
    case kFMCopy:
    case kFMPaste:
    case kFMClear:
    case kFMDelete:
    case kFMSelectAll:
    case kFMDuplicate:
      if (pane) pane->DoCommand(command, a, b);
      break;
    case kShowGuides: showGuides = !showGuides; break;
    case kShowFormulas: layout.hideFormulas = !layout.hideFormulas; break;
    case kShowBaselines: layout.showBaselines = !layout.showBaselines; break;
    case kShowInvisibles: layout.showInvisibles = !layout.showInvisibles; break;
    case kShowConditionalInvisibles: layout.hideConditionalInvisibles = !layout.hideConditionalInvisibles; break;
    case kShowObjectNumbers: showObjectNumbers = !showObjectNumbers; break;
    case kFMZoomIn:
    case kFMZoomOut:
      if (pane) pane->ZoomBy(command == kFMZoomIn ? kZoomStep : -kZoomStep);
      break;
    default:
      if (command >= 128 && command <= 135) {
        // The command minus 128 is the tool number. A tool chosen from the menu serves one item,
        // as with a single click in the palette.
        ChooseTool(ItemOfTool(std::int16_t(command - 128)), false);
      } else if (command >= 138 && command <= 143) {
        // The same pattern serves aligning, reordering and formatting: run the task first, then
        // register it as the one that undo takes back.
        auto* task = new CAlignObjTask(items, pane, command);
        task->DoTask();
        SetTask(task);
      } else if (command >= 144 && command <= 147) {
        auto* task = new CReorderTask(items, pane, command);
        task->DoTask();
        SetTask(task);
      } else if (IsFormatCommand(command)) {
        DoFormatting(command);
      } else {
        CDocumentForm::DoCommand(command, a, b);
        // Returns without touching the palette, so a command that ends the document in the base
        // class is not followed by more work on it here.
        return;
      }
      break;
  }
  // The range also takes in the form and list options, whose numbers lie between the show
  // commands; they get a refresh too.
  if (command >= kShowGuides && command <= kShowObjectNumbers && pane) pane->Refresh();
  RefreshPalette();
}

void CFMDoc::UpdateMenus() {
  CDocumentForm::UpdateMenus();
  EnableMenuCommand(kFMSaveAs);
  if (modified) EnableMenuCommand(kFMSave);
  SetMenuCommandText(kFMSave, "Save Form");
  SetMenuCommandText(kFMSaveAs, "Save Form As...");
  SetMenuCommandText(kRevert, "Revert");
  EnableMenuCommand(kFMPrint);
  EnableMenuCommand(kFMPageSetup);
  EnableMenuCommand(kFMSigning);
  EnableMenuCommand(kFind);
  EnableMenuCommand(kSetComment);
  EnableMenuCommand(kPageLayout);
  EnableMenuCommand(kFormOptions);
  if (!SharedFindText().empty()) {
    EnableMenuCommand(kFindAgain);
    SetMenuCommandText(kFindAgain, "Find Again");
  }
  for (std::int32_t command : {kShowGuides, kShowFormulas, kShowBaselines, kShowInvisibles, kShowConditionalInvisibles,
                               kShowObjectNumbers})
    EnableMenuCommand(command);
  MarkMenuCommand(kShowGuides, showGuides);
  MarkMenuCommand(kShowFormulas, !layout.hideFormulas);
  MarkMenuCommand(kShowBaselines, layout.showBaselines != 0);
  MarkMenuCommand(kShowInvisibles, layout.showInvisibles != 0);
  MarkMenuCommand(kShowConditionalInvisibles, !layout.hideConditionalInvisibles);
  MarkMenuCommand(kShowObjectNumbers, showObjectNumbers);
  if (pane && pane->zoom < 4) EnableMenuCommand(kFMZoomIn);
  if (pane && pane->zoom > 0.5f) EnableMenuCommand(kFMZoomOut);
  for (std::int32_t command : {40, 41, 42, 1400, 1401, 1402, 1403, 1404, 1405, 1407, 1409, 1411, 1413, 1417, 1499, 1460,
                               1461, 1462, 1470, 1471, 1472, 1486, 1487, 1488, 2060})
    EnableMenuCommand(command);
  // Disabled while an item is edited in place.
  if (!pane || !pane->EditedItem()) EnableMenuCommand(kTypeStyle);
  // Names go into a text while it is typed.
  if (pane && pane->Editor()) EnableMenuCommand(kFMInsertName);
  for (std::int32_t command = 10200; command <= 10210; ++command) EnableMenuCommand(command);
  for (std::int32_t command = 10300; command <= 10310; ++command) EnableMenuCommand(command);
  // What follows needs the pane: the selection decides which commands are enabled and which format
  // is marked.
  if (!pane) return;
  const std::vector<CFormItem*> selected = SelectedItems(Items());
  if (!selected.empty()) {
    for (std::int32_t command = 2050; command <= 2053; ++command) EnableMenuCommand(command);
    EnableMenuCommand(kVisibility);
    // List options apply to a single list, so the command needs exactly one selected item of that
    // kind.
    if (selected.size() == 1 && selected.front()->kind == kFormListItem) EnableMenuCommand(kListOptions);
  }
  pane->UpdateEditMenus();
  // Check marks of the format the selection shares (or the default format).
  const CFormItem& current = selected.empty() ? DefaultFormatItem() : *selected.front();
  // True if all selected items share the value. With an empty selection it is true as well, and
  // the marks then show the default format.
  auto agree = [&](auto value) {
    return std::all_of(selected.begin(), selected.end(), [&](CFormItem* item) { return value(*item) == value(current); });
  };
  if (agree([](const CFormItem& i) { return i.penWidth; })) {
    const float w = current.penWidth;
    MarkMenuCommand(w == 0.25f ? 1499 : w == 0.5f ? 1401 : 1401 + std::int32_t(w), true);
  }
  // Only multiples of ten have a menu line: 50 marks 10205, while 55 marks nothing.
  if (agree([](const CFormItem& i) { return i.fillOpacity; }) && current.fillOpacity % 10 == 0)
    MarkMenuCommand(10200 + current.fillOpacity / 10, true);
  if (agree([](const CFormItem& i) { return i.borderOpacity; }) && current.borderOpacity % 10 == 0)
    MarkMenuCommand(10300 + current.borderOpacity / 10, true);
  if (agree([](const CFormItem& i) { return i.shadow; })) MarkMenuCommand(2060, current.shadow != 0);
  if (!selected.empty()) {
    MarkMenuCommand(2050, current.firstPageOnly != 0);
    MarkMenuCommand(2051, current.lastPageOnly != 0);
    MarkMenuCommand(2052, current.notOnFirstPage != 0);
    MarkMenuCommand(2053, current.notOnLastPage != 0);
  }
}

void CFMDoc::Dispose() {
  // Taken from the list first, so that OpenFormDocument can no longer return a document that is
  // going away.
  std::erase(sOpen, this);
  if (!autosavePath.empty()) {
    std::error_code ignored;
    // A failed removal is ignored so that it cannot keep the window from closing. The base class
    // comes last, since this object's members are needed until then.
    fs::remove(autosavePath, ignored);
  }
  CDocumentForm::Dispose();
}

// ---- Opening windows ----

CFMDoc* NewFormDocument(FourCharCode formType) {
  // Setting up the window comes first, because InitNewDocument works on the page rectangles and
  // panes it creates.
  auto* doc = new CFMDoc;
  if (!doc->InitDesigner(formType)) return nullptr;
  doc->InitNewDocument();
  return doc;
}

CFMDoc* OpenFormDocument(const std::string& file, std::int16_t objectToSelect) {
  std::error_code failed;
  // Both paths are brought to canonical form, so different spellings of one file lead to the same
  // window. Documents not saved yet have an empty path and are skipped.
  const fs::path wanted = fs::weakly_canonical(file, failed);
  for (CFMDoc* doc : sOpen) {
    if (doc->path.empty() || fs::weakly_canonical(doc->path, failed) != wanted) continue;
    doc->SelectObjectWhenShown(objectToSelect);
    if (doc->window) CWindow::Select(doc->window);
    doc->SelectPendingObject();  // a window already in front is not activated again
    return doc;
  }
  // The substr drops the dot before the extension. Limiting the start to the length covers a file
  // without one, where starting at 1 would throw.
  const FourCharCode type = FileTypeFromExtension(fs::path(file).extension().string().substr(std::min<std::size_t>(
      1, fs::path(file).extension().string().size())));
  auto* doc = new CFMDoc;
  if (!doc->InitDesigner(type)) return nullptr;
  // Set before the file is opened, so the number is already waiting when the window is laid out
  // and activated.
  doc->SelectObjectWhenShown(objectToSelect);
  if (!doc->OpenFile(file)) return nullptr;
  return doc;
}
