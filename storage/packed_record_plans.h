// What packing and unpacking share (storage/packed_record.cpp, storage/packed_record_decode.cpp):
// the room a field's text entry has, and the per-thread cache of the plans each side works
// out for a table. Internal to those two files; each keeps its own plans.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "storage/schema.h"

namespace {

int FieldCapacity(const FieldDescriptor& field) { return std::min<int>(field.length, kLongTextChunk); }

// The plan make works out for each table on this thread, made anew when a schema's layout
// changes; the last table's found first. A plan stays where it was made until then.
template <class Plan>
const Plan& TablePlanOf(const TableDescriptor& table, Plan (*make)(const TableDescriptor&)) {
  thread_local std::vector<std::pair<const TableDescriptor*, std::unique_ptr<Plan>>> made;
  thread_local std::uint64_t layout = 0;
  thread_local const TableDescriptor* lastTable = nullptr;
  thread_local const Plan* lastPlan = nullptr;
  if (layout != SchemaLayoutGeneration()) {
    made.clear();
    lastTable = nullptr;
    layout = SchemaLayoutGeneration();
  }
  if (lastTable != &table) {
    auto it = std::find_if(made.begin(), made.end(), [&table](const auto& entry) { return entry.first == &table; });
    if (it == made.end()) it = made.insert(made.end(), {&table, std::make_unique<Plan>(make(table))});
    lastTable = &table;
    lastPlan = it->second.get();
  }
  return *lastPlan;
}

}  // namespace
