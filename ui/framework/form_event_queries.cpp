#include "ui/framework/form_event_queries.h"

#include "ui/framework/form.h"
#include "ui/framework/window.h"

namespace {
constexpr std::int16_t kNavigatorForm = 22365;
}  // namespace

std::string CFormEventQueries::WindowName(CForm& window) { return window.GetFormNameString(); }

std::string CFormEventQueries::ItemName(CForm& window, std::int16_t item) {
  return item >= 1 && item <= window.ItemCount() ? window.GetItemName(item) : std::string();
}

std::int16_t CFormEventQueries::ItemCount(CForm& window) { return window.ItemCount(); }

std::int16_t CFormEventQueries::ItemKind(CForm& window, std::int16_t item) { return window.ItemKind(item); }

bool CFormEventQueries::ShowsBeforeEvents(CForm& window) {
  return window.window != nullptr || window.GetFormID() == kNavigatorForm;
}
