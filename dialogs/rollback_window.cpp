/*
 * Lets the user choose how many leading rows of a session list to keep. A click highlights one row
 * in CSessionList and reports it to the form, whose ItemHit stretches the highlight to all rows
 * above and updates the Rollback button. After stores the number kept in the request, and
 * ChooseRollbackWindow answers whether that drops anything.
 */
#include "dialogs/rollback_window.h"

#include <algorithm>

#include "foundation/app_flags.h"
#include "platform/ui_port.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t { L_LIST = 1, T_PROMPT, B_ROLLBACK, B_CANCEL, B_REVERT };
constexpr std::int32_t kRowHeight = 18, kTextInset = 4;

}  // namespace

std::int32_t CSessionList::RowHeight() const { return kRowHeight; }

// Rows start at the frame's top without scrolling: a point 40 below it gives 40 / 18 = row 2.
// Space under the last row gives -1.
std::int32_t CSessionList::RowUnder(Point point) const {
  if (!frame.Contains(point)) return -1;
  const std::int32_t row = (point.y - frame.top) / kRowHeight;
  return row < std::int32_t(rows.size()) ? row : -1;
}

void CSessionList::Draw(const Rect&) {
  SetForeColour(0xFFFFFF, 1.0f);
  FillRect(frame);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::int32_t top = frame.top + std::int32_t(i) * kRowHeight;
    if (top >= frame.bottom) break;
    const Rect box{frame.left, top, frame.right, top + kRowHeight};
    if (highlighted[i]) {
      SetForeColour(gWindowSystem->GetSysColor(COLOR_HIGHLIGHT), 1.0f);
      FillRect(box);
      SetForeColour(gWindowSystem->GetSysColor(COLOR_HIGHLIGHTTEXT), 1.0f);
    } else {
      SetForeColour(0, 1.0f);
    }
    DrawText(rows[i].data(), std::int16_t(std::min<std::size_t>(rows[i].size(), 255)),
             {box.left + kTextInset, box.top, box.right - kTextInset, box.bottom}, 'L');
  }
  SetForeColour(0x808080, 1.0f);
  FrameRect(frame);
}

// Leaves at most the clicked row highlighted; the command then reaches the form's ItemHit, which
// extends it.
bool CSessionList::DoClick(Point point, const CMachineEvent&) {
  const std::int32_t row = RowUnder(point);
  std::fill(highlighted.begin(), highlighted.end(), false);
  if (row >= 0) highlighted[std::size_t(row)] = true;
  if (supervisor) supervisor->DoCommand(std::int32_t(kItemHitBit | std::uint32_t(item)));
  return true;
}

// The last row is read before the loop changes any. With five rows and the third clicked, last is
// 3 and rows 0 to 2 light up. A click on no row gives 0, which highlights everything again.
void CSessionList::ExtendToPrefix() {
  const std::int32_t last = LastHighlighted();
  for (std::size_t i = 0; i < highlighted.size(); ++i) highlighted[i] = last == 0 || std::int32_t(i) < last;
}

std::int32_t CSessionList::LastHighlighted() const {
  for (std::size_t i = highlighted.size(); i > 0; --i)
    if (highlighted[i - 1]) return std::int32_t(i);
  return 0;
}

CPane* CRollbackForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_LIST) return CForm::InstallListPane(spec, item);
  mList = new CSessionList;
  mList->InitPane(window, this, std::int16_t(spec.bounds.Width()), std::int16_t(spec.bounds.Height()), spec.bounds.left,
                  spec.bounds.top, spec.hSizing, spec.vSizing);
  // After InitPane, which starts every pane without clicks.
  mList->wantsClicks = true;
  return mList;
}

bool CRollbackForm::Before(void* parameter) {
  mRequest = static_cast<RollbackRequest*>(parameter);
  if (mList && mRequest) {
    mList->rows = mRequest->rows;
    mList->highlighted.assign(mList->rows.size(), true);
  }
  DisableItem(B_ROLLBACK);
  return CForm::Before(parameter);
}

void CRollbackForm::EnableRollback() {
  const std::int32_t kept = mList ? mList->LastHighlighted() : 0;
  // Keeping every row would roll back nothing, so the button needs at least one row kept and one
  // dropped.
  if (kept > 0 && kept < std::int32_t(mList->rows.size()))
    EnableItem(B_ROLLBACK);
  else
    DisableItem(B_ROLLBACK);
}

void CRollbackForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == L_LIST && mList) {
    mList->ExtendToPrefix();
    mList->InvalidateRect(mList->frame);
    EnableRollback();
  } else if (item == B_REVERT) {
    if (DoAlert("Revert all changes?", "All changes for this session will be discarded", 0, "Revert Rollback", "Revert",
                "Don't Revert", nullptr, 0) != 1)
      return;
    if (mRequest) mRequest->count = 0;
    // Revert All finishes the window though Rollback (the default button) is off.
    AcceptAndClose();
  }
}

void CRollbackForm::After() {
  // A count of 0 means Revert was confirmed and must survive, as the highlight would otherwise
  // overwrite it. The request therefore has to arrive with a count other than 0 for the highlight
  // to be read.
  if (mRequest && mRequest->count != 0) mRequest->count = mList ? mList->LastHighlighted() : 0;
  CForm::After();
}

bool ChooseRollbackWindow(RollbackRequest& request) {
  if (HeadlessFlag || !gWindowSystem) return false;
  if (!RunModalForm(new CRollbackForm, kRollbackForm, &request, nullptr)) return false;
  // Return with every row highlighted keeps everything: nothing to roll back.
  return request.count < std::int32_t(request.rows.size());
}
