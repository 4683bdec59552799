// The window framework's answers to what script events ask of a window: the FORM's name,
// its items' names and kinds. The lists' own questions keep their empty answers here; the
// program installs the list layer's subclass (dialogs/list_script_windows.h).
#pragma once

#include "foundation/helper_script.h"

class CFormEventQueries : public MWindowEventQueries {
 public:
  std::string WindowName(CForm& window) override;
  std::string ItemName(CForm& window, std::int16_t item) override;
  std::int16_t ItemCount(CForm& window) override;
  std::int16_t ItemKind(CForm& window, std::int16_t item) override;
  bool ShowsBeforeEvents(CForm& window) override;
};
