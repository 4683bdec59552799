#include "ui/framework/framework_layer.h"

#include "foundation/process_state.h"

CWindowSystem* gWindowSystem = nullptr;
CMenus* gMenus = nullptr;

void InstallFrameworkLayer(CWindowSystem* windows, CMenus* menus) {
  gWindowSystem = windows;
  gMenus = menus;
}

namespace {
const ProcessStateReset kReset([] { InstallFrameworkLayer(nullptr, nullptr); });
}  // namespace
