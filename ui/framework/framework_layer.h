// The window layer the framework runs on: the window system (windows, messages, device
// contexts) and its menus. The program installs the ones of its CWindowLayer at start-up;
// tests install a headless one. Every framework object reaches the layer through these.
#pragma once

class CWindowSystem;
class CMenus;

// Main thread only; null until installed.
extern CWindowSystem* gWindowSystem;
extern CMenus* gMenus;

void InstallFrameworkLayer(CWindowSystem* windows, CMenus* menus);
