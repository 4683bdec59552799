// The window layer the framework runs on: the window system (windows, messages, device
// contexts), its menus and its built-in controls. The program installs the ones of its
// CWindowLayer at start-up; tests install headless ones. Every framework object reaches
// the layer through these.
#pragma once

class CWindowSystem;
class CMenus;
class CControls;

// Main thread only; null until installed.
extern CWindowSystem* gWindowSystem;
extern CMenus* gMenus;
extern CControls* gControls;

void InstallFrameworkLayer(CWindowSystem* windows, CMenus* menus, CControls* controls = nullptr);
