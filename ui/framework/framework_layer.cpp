/*
 * Holds the three plain layer pointers, sets them together without taking ownership, and registers
 * a process-state reset that returns all three to null.
 */
#include "ui/framework/framework_layer.h"

#include "foundation/process_state.h"

CWindowSystem* gWindowSystem = nullptr;
CMenus* gMenus = nullptr;
CControls* gControls = nullptr;

void InstallFrameworkLayer(CWindowSystem* windows, CMenus* menus, CControls* controls) {
  gWindowSystem = windows;
  gMenus = menus;
  gControls = controls;
}

namespace {
const ProcessStateReset kReset([] { InstallFrameworkLayer(nullptr, nullptr, nullptr); });
}  // namespace
