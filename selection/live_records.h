// The live records of a table, listed for the walks that visit every record (scans, select
// all, catching up with changes made elsewhere, key-0 order tables). A packed table's slot
// map, held in memory, names every live slot and the block that holds its record, so the
// listing reads nothing, and a walk in block order reads each block once, in file order.
// Key 0 lists them instead for a fixed-slot table, and for a packed table whose slot map
// does not hold exactly the table's record count of live slots (blocks and key 0 out of
// step: the key's list is the one every other path follows).
#pragma once

#include <cstdint>
#include <vector>

#include "selection/key_entries.h"

class CLFile;
class CSet;

// Every live record in ascending slot order (key 0's order).
std::vector<KeyEntry> LiveRecords(CLFile* file);
// Every live record, the records of one block together and the blocks in file order.
std::vector<KeyEntry> LiveRecordsByBlock(CLFile* file);
// Whether the table's slot map lists exactly its live records (LiveRecords then lists them
// from it, in slot order, under their packed addresses).
bool SlotMapListsLiveRecords(CLFile* file);
// Whether the slot map lists exactly the table's live records and every member of slots is
// one of them (a walk then reads the members in slot order under their packed addresses).
bool MembersAreLiveRecords(CLFile* file, const CSet& slots);
// Selects every live record's slot in slots.
void SelectLiveSlots(CLFile* file, CSet& slots);
// Puts a packed table's record addresses in the order of the blocks that hold them (file
// order; the given order kept within a block, addresses the slot map does not place
// first), so that reading them in turn reads each block once. Other tables' stay as given.
void OrderByBlock(CLFile* file, std::vector<std::uint32_t>& addresses);
