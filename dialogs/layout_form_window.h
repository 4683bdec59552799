// CLayoutForm: the "Form Layout" window (FORM 16805 "F_LAYOUT") over the page of a printed
// form layout: the page margins, the size of one form, the spacing between forms repeated on
// a page (labels), their print order, whether to ask for the label to start at and whether
// a form alone on its page is scaled to the paper. It shows the page with its forms (the
// sheet pane of the start-label window) and keeps the margins and sizes within what the
// paper and the printer allow; the picture's margins, spacing and (in designer mode) form
// size are dragged directly, and a triple click there resets the layout to the page.
// The print windows open it from their "Layout..." button on the chosen layout file, whose
// page OK writes back ("Edit this form in the Forms Designer" then opens the file too);
// the forms designer opens it in designer mode on its layout (RunPageLayout), where the
// form's own size may change. Modal, main thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/start_label_window.h"
#include "foundation/rect.h"
#include "ui/framework/form.h"

struct FormLayout;

constexpr std::int16_t kLayoutForm = 16805;

// The page of a layout, in points.
struct PageLayoutRecord {
  Rect paper{0, 0, 0, 0};  // the sheet, relative to the printable corner
  Rect page{0, 0, 0, 0};   // its printable part
  std::array<std::int32_t, 4> margins{0, 0, 0, 0};  // left, top, right, bottom
  std::int32_t formWidth = 0, formHeight = 0;
  std::int32_t hSpacing = 0, vSpacing = 0;
  bool downFirst = false, askStartLabel = false, autoScale = false;
  bool designerMode = false;  // the form size may be changed
  bool editInDesigner = false;  // out: OK came from "Edit this form in the Forms Designer"
};

// Forms on a page: across and down (whole forms between the margins).
std::int32_t FormsAcross(const PageLayoutRecord& record);
std::int32_t FormsDown(const PageLayoutRecord& record);
// Keeps the margins within the paper: each at least the printer's border on its side, both
// margins of an axis leaving room for one form (else the offending one goes to its
// border), and one that still leaves no room back to its fall-back value; applied again
// with zero fall-backs when those were not all zero.
void ApplyPageLimits(PageLayoutRecord& record, const std::array<std::int32_t, 4>& fallback);
// Designer mode: a form narrower than 40 or lower than 14 points, or larger than the space
// between the margins, goes back to the fall-back size. Always: a negative spacing goes back
// to the fall-back spacing.
void ClampFormSize(PageLayoutRecord& record, std::int32_t width, std::int32_t height, std::int32_t hSpacing,
                   std::int32_t vSpacing);

// The layout reset to the page (a triple click in designer mode): left and top margins 54,
// right and bottom the printer's borders and the form the paper less 108 points each way;
// toPrintable (Ctrl): every margin the printer's border and the form the printable area.
void ResetPageLayout(PageLayoutRecord& record, bool toPrintable);

// What a drag on the page picture changes: the left and top margins (the forms' position),
// the right and bottom margins (from the margin box's bottom-right corner), the spacing, or
// (designer mode, from the handle in the first form's bottom-right corner) the form size.
enum class PageDrag { kNone, kPosition, kMargins, kSpacing, kSize };
// The page after a drag from start by (dx, dy) points: margins kept at least the printer's
// border and leaving one form between them, spacing from 0 to the margin box, the form from
// 40 x 14 points to the margin box; then the margin limits with the margins at the start
// as fall-back.
PageLayoutRecord DraggedPage(const PageLayoutRecord& start, PageDrag drag, std::int32_t dx, std::int32_t dy);

// The page picture of the window: the sheet with its forms, dragged directly.
class CPageLayoutPane : public CLayoutPane {
 public:
  void Draw(const Rect& r) override;
  // A triple click in designer mode resets the layout (ResetPageLayout, Ctrl: to the
  // printable area); any other press starts a drag.
  bool DoClick(Point point, const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;
  // What a press at a point of the pane drags: within 6 pixels of the margin box's
  // bottom-right corner the right and bottom margins; in designer mode on the size handle
  // the form size; in the first form the position; elsewhere inside the margin box the
  // spacing; outside it nothing.
  PageDrag DragAt(Point point) const;
  // shift: the drag keeps to the axis the pointer has moved farther along; fine: one point
  // a pixel (Ctrl), else pixels at the picture's scale.
  void Press(Point point, bool shift = false, bool fine = false);
  void Drag(Point point);
  void Release(Point point);

  // The size handle: a square of 6 pixels in the first form's bottom-right corner.
  Rect SizeHandle() const;

  PageLayoutRecord* page = nullptr;  // the window's page
  std::function<void()> changed;     // after each change of the page

 private:
  PageDrag mDrag = PageDrag::kNone;
  Point mStart{0, 0};
  bool mShift = false, mFine = false;
  PageLayoutRecord mAtStart;
};

// The page of a layout on the paper of its printer (the default printer when it names none).
PageLayoutRecord PageOfLayout(const FormLayout& layout);
// The record's page put back into the layout.
void PutPageIntoLayout(const PageLayoutRecord& record, FormLayout& layout);

class CLayoutForm : public CForm {
 public:
  enum Item : std::int16_t {
    B_OK = 4, B_CANCEL = 5, E_TOP = 6, E_LEFT = 7, E_RIGHT = 8, E_BOTTOM = 9, M_UNITS = 10, L_PAGE = 11, E_H = 12,
    E_V = 13, E_DH = 14, E_DV = 15, I_WIDTH = 16, I_HEIGHT = 17, T_SIZE = 22, B_PAGESETUP = 24, B_HBAND = 25,
    B_VBAND = 26, T_ORDER = 27, C_ASKSTARTLABEL = 28, X_LINE = 29, B_EDIT = 30, C_FITTOPAGE = 32
  };
  // Rewrites the eight number fields from the page (the pane sends it after a drag).
  static constexpr std::int32_t kRewriteFieldsCommand = 18675;
  static constexpr std::int32_t kPageSetupCommand = 8;

  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  bool ValidateField(std::int16_t item) override;
  void After() override;

  const PageLayoutRecord& Page() const { return mPage; }
  CPageLayoutPane* Sheet() const { return mSheet; }

 private:
  // The fields and the sheet from the page; the order and label options enabled as the
  // number of forms on a page allows.
  void ShowPage();
  // The length typed in a field, in points, in the chosen unit unless it names its own.
  std::int32_t FieldPoints(std::int16_t item);

  PageLayoutRecord* mRecord = nullptr;
  PageLayoutRecord mPage;
  CPageLayoutPane* mSheet = nullptr;
};

// Runs the window on the record; true (the record changed) for OK.
bool RunLayoutForm(PageLayoutRecord& record);
// The forms designer's Layout command: the window in designer mode on the layout's page;
// OK writes it back into the layout (the caller marks its document modified).
bool RunPageLayout(FormLayout& layout);
// The window on the page of the layout file; OK writes the page back into the file, and
// after "Edit this form in the Forms Designer" has the program open the file. False when
// cancelled, or (error set) when the file cannot be read or written.
bool EditLayoutFilePage(const std::string& path, std::string& error);
// The print windows' "Layout..." button on their chosen layout (empty: none, a beep): the
// window on its page, an alert when the file cannot be read or written.
void ChangeLayoutPage(const std::string& path);
