// The Edit menu's commands that panes of several layers answer (the grids, the lists and
// the edit fields), declared once here.
#pragma once

#include <cstdint>

constexpr std::int32_t kSelectAllCommand = 3006;
