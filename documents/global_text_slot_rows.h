// The document globals' named text slots (data/global_texts.tsv, then data/global_company.tsv)
// compiled into rows by tools/gen_text_slots.py: read where they lie, nothing built at start.
#pragma once

#include <span>

#include "documents/global.h"

// Every slot: the general texts in offset order, then the company fields.
extern const std::span<const GlobalTextSlot> kGlobalTextSlotRows;
