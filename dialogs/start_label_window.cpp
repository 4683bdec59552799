/*
 * Shows a sheet of labels scaled into a pane and lets a click pick the one where printing starts.
 * Drawing and hit-testing both go through OnPane, so a click finds the label seen at that spot.
 * The pane works on its own copy of the record: Setup fills it, and After writes only the chosen
 * label back to the caller's.
 */
#include "dialogs/start_label_window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/app_flags.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::int16_t kSheetItem = 3;
constexpr std::int32_t kInset = 4;
constexpr COLORREF kPaper = RGBColour(255, 255, 255);
constexpr COLORREF kEdge = RGBColour(96, 96, 96);
constexpr COLORREF kSkipped = RGBColour(220, 220, 220);
constexpr COLORREF kChosen = RGBColour(40, 100, 200);

}  // namespace

double CLayoutPane::Scale() const {
  const double w = record.paper.Width(), h = record.paper.Height();
  // Paper without a size would divide by zero below.
  if (w <= 0 || h <= 0) return 1;
  // The smaller ratio lets the whole sheet fit: paper of 595 x 842 in a pane of 308 x 429 gives
  // min(300 / 595, 421 / 842) = 0.5.
  return std::min((frame.Width() - 2 * kInset) / w, (frame.Height() - 2 * kInset) / h);
}

Rect CLayoutPane::OnPane(const Rect& sheet) const {
  const double scale = Scale();
  const auto w = std::int32_t(std::lround(record.paper.Width() * scale));
  const auto h = std::int32_t(std::lround(record.paper.Height() * scale));
  const std::int32_t left = frame.left + (frame.Width() - w) / 2, top = frame.top + (frame.Height() - h) / 2;
  // Each edge is scaled from the paper's origin, not from a label's width, so labels that share an
  // edge on the sheet share it on the pane too.
  const auto at = [&](std::int32_t v, std::int32_t origin) { return std::int32_t(std::lround((v - origin) * scale)); };
  return {left + at(sheet.left, record.paper.left), top + at(sheet.top, record.paper.top),
          left + at(sheet.right, record.paper.left), top + at(sheet.bottom, record.paper.top)};
}

std::int32_t CLayoutPane::LabelUnder(Point point) const {
  const std::int32_t count = LabelsAcross(record) * LabelsDown(record);
  // Where rounded labels overlap, the lowest number wins; a point in a gap or margin matches none.
  for (std::int32_t n = 1; n <= count; ++n)
    if (OnPane(LabelRect(record, n)).Contains(point)) return n;
  return 0;
}

void CLayoutPane::DrawContent() {
  SetForeColour(gWindowSystem->GetSysColor(COLOR_BTNFACE), 1.0f);
  FillRect(frame);
  SetPenWidth(1.0f);
  SetForeColour(kPaper, 1.0f);
  const Rect sheet = OnPane(record.paper);
  FillRect(sheet);
  SetForeColour(kEdge, 1.0f);
  FrameRect(sheet);
  const std::int32_t count = LabelsAcross(record) * LabelsDown(record);
  for (std::int32_t n = 1; n <= count; ++n) {
    const Rect label = OnPane(LabelRect(record, n));
    // With label 4 chosen, 1 to 3 are filled grey, 4 in the chosen colour, and the rest keep the
    // paper's white.
    if (n <= record.chosen) {
      SetForeColour(n == record.chosen ? kChosen : kSkipped, 1.0f);
      FillRect(label);
    }
    SetForeColour(kEdge, 1.0f);
    FrameRect(label);
    // Each label shows its number, the order it prints in.
    const std::string number = std::to_string(n);
    SetForeColour(n == record.chosen ? kPaper : kEdge, 1.0f);
    const std::int32_t middle = (label.top + label.bottom) / 2;
    DrawText(number.c_str(), std::int16_t(number.size()), {label.left, middle - 7, label.right, middle + 7}, 'C');
  }
}

bool CLayoutPane::DoClick(Point point, const CMachineEvent&) {
  const std::int32_t n = LabelUnder(point);
  // A click beside the labels or on the chosen one counts as handled but causes no redraw.
  if (n == 0 || n == record.chosen) return true;
  record.chosen = n;
  InvalidateRect(frame);
  return true;
}

CPane* CStartLabel::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != kSheetItem) return CForm::InstallListPane(spec, item);
  mSheet = new CLayoutPane;
  mSheet->InitPane(window, this, static_cast<std::int16_t>(spec.bounds.Width()), static_cast<std::int16_t>(spec.bounds.Height()),
                   spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
  mSheet->wantsClicks = true;  // after InitPane, which clears it
  return mSheet;
}

void CStartLabel::Setup(void* parameter) {
  mRecord = static_cast<StartLabelRecord*>(parameter);
  if (!mSheet || !mRecord) return;
  mSheet->record = *mRecord;
  // Overrides the copied choice: a record that arrives with 4 still opens on label 1.
  mSheet->record.chosen = 1;
}

void CStartLabel::After() {
  if (mSheet && mRecord) mRecord->chosen = mSheet->record.chosen;
  CForm::After();
}

bool AskStartLabelWindow(StartLabelRecord& record) {
  // Answers true with the record untouched, so a chosen label set by the caller stays as it is.
  if (HeadlessFlag || !gWindowSystem) return true;
  return RunModalForm(new CStartLabel, kStartLabelForm, &record, nullptr);
}
