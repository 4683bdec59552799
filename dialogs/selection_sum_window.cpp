/*
 * Copies a caller's sums into a small modal form. ShowSelectionSum hands the struct's address to
 * RunModalForm as an untyped parameter, and Before casts it back and fills the items from it, so
 * the struct has to stay alive until the call returns.
 */
#include "dialogs/selection_sum_window.h"

#include "foundation/app_flags.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t { T_COUNTL = 1, T_L1 = 2, T_COUNT = 6, T_1 = 7, B_CLOSE = 12 };
constexpr std::size_t kLines = 4;
constexpr std::int32_t kMoneyFormat = 1;

class CSumResultForm : public CForm {
 public:
  bool Before(void* parameter) override {
    const auto* sum = static_cast<const SelectionSum*>(parameter);
    if (!sum) {
      abortOpening = true;
      return false;
    }
    // Close is the window's only button: Escape presses it too.
    cancelItem = B_CLOSE;
    SetTextString(T_COUNTL, sum->countLabel);
    SetTextString(T_COUNT, std::to_string(sum->count));
    for (std::size_t line = 0; line < kLines; ++line) {
      // Slots keep their position: with labels "A", "" and "C" the second pair of texts is emptied
      // and its value hidden, while "C" stays in the third slot. A fifth line finds no slot.
      const bool shown = line < sum->lines.size() && !sum->lines[line].label.empty();
      const auto label = std::int16_t(T_L1 + line), value = std::int16_t(T_1 + line);
      SetTextString(label, shown ? sum->lines[line].label : std::string());
      SetTextString(value, shown ? SelectionSumValueText(sum->lines[line].value) : std::string());
      shown ? ShowItem(value) : HideItem(value);
    }
    return CForm::Before(parameter);
  }
};

}  // namespace

std::string SelectionSumValueText(double value) {
  Str255 text = {0};
  StartNumFormatter().FormatNumber(kMoneyFormat, value, text);
  return PStrToString(text);
}

void ShowSelectionSum(const SelectionSum& sum) {
  if (HeadlessFlag || !gWindowSystem) return;
  RunModalForm(new CSumResultForm, kSelectionSumForm, const_cast<SelectionSum*>(&sum), nullptr);
}
