// The Window menu's list of open windows: rebuilt by the application's menu update after
// the menu's fixed items, one command 13601, 13602, ... per listed window (the front
// window last), each with the icon of its kind; choosing one brings that window to the
// front. Main thread only.
#pragma once

#include <cstdint>

class CWindow;

constexpr std::int16_t kWindowMenu = 136;
constexpr std::int32_t kNavigatorCommand = 13600, kFirstWindowCommand = 13601, kLastWindowCommand = 13699;

// Rebuilds the list (and enables it unless a modal window is up).
void BuildWindowMenu();
// The window a listed command stands for; null for other commands or a closed window.
CWindow* WindowOfMenuCommand(std::int32_t command);
// A listed command brings its window to the front: true when the command was one.
bool DoWindowMenuCommand(std::int32_t command);
// The icon shown for a window of that form id (the item data of its command).
std::int32_t WindowMenuIcon(std::int16_t formID);
