// The character codes the window framework hands a view for the arrow keys (MappedKey of
// window_messages.cpp turns VK_LEFT and the rest into them), so a field, a list or a pane
// that reacts to an arrow tests it by name.
#pragma once

#include <cstdint>

constexpr std::int16_t kLeftArrowChar = 28;
constexpr std::int16_t kRightArrowChar = 29;
constexpr std::int16_t kUpArrowChar = 30;
constexpr std::int16_t kDownArrowChar = 31;
