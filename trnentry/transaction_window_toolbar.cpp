// The transaction window's toolbar: a band opened across the top of the window for tool set
// 3000 (the type menu, Reverse, Info, the layout menu and Add Note), followed by the tools
// that scripts add (commands 1036-1043, run by the form's script buttons). The type tool
// shows the transaction type's icon and name, and its menu has the type ticked.
#include <cmath>

#include "controls/toolbar.h"
#include "foundation/pstring.h"
#include "records/transaction_type_names.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int16_t kTransactionToolSet = 3000;
constexpr std::int16_t kTypeNameWidth = 199;  // at 100 %

}  // namespace

void CTrnForm::InstallToolbar() {
  if (!window || !InsertStandardToolbar()) return;
  CToolbar* toolbar = Toolbar();
  CPane* lines = GetPane(kList);
  if (!toolbar || !lines) return;
  // The window keeps its size: the grid of lines kept its bottom edge as the band opened
  // (it gives up the band's height), and the items below it go back to their places.
  const std::int32_t band = toolbar->height + 1;
  const std::int32_t linesBottom = lines->frame.bottom - lines->originV;
  ShiftItemsUp({0, linesBottom, 0, linesBottom + band});
  toolbar->drawsOwnBackground = true;
  toolbar->Rebuild(kTransactionToolSet, false, false);
}

CToolbar* CTrnForm::Toolbar() const { return dynamic_cast<CToolbar*>(formToolbar); }

CMenuToolIcon* CTrnForm::TypeTool() const {
  CToolbar* toolbar = Toolbar();
  return toolbar && !toolbar->tools.empty() ? dynamic_cast<CMenuToolIcon*>(toolbar->tools.front()) : nullptr;
}

void CTrnForm::ShowTypeTool(std::uint16_t type) {
  CMenuToolIcon* tool = TypeTool();
  const auto look = LookOfType(type);
  if (!tool || !look) return;
  Str255 name = {0};
  TransactionTypeName(type, name, std::int16_t(std::ceil(kTypeNameWidth * scale)));
  const std::string label = PStrToString(name);
  if (tool->icon == look->icon && tool->current == look->index && tool->label == label) return;
  tool->icon = tool->iconNumber = look->icon;
  tool->current = look->index;
  tool->label = label;
  tool->Refresh();
}
