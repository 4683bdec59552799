// The switch of the record file's decoding fast paths: the chosen-field decode of records
// with one-byte field numbers (what this system writes) steps over their entries in place
// instead of through the general entry walk. With the switch off every record takes the
// general walk, so tests can run both and compare. The field codec reads a plain amount
// ("-123.45") exactly as whole units over a power of ten under it too, instead of through
// the number formatter's or the library's general reading, and a display date of the common
// shape ("2025-01-31", or the date setting's order with four-digit years) from its digits.
// A block file open for writing keeps its length instead of asking the kernel, and grows by
// a block without truncating (CBlockFile::Alloc, CFile::Lengthen); off, it asks and
// truncates at every block. With a cache, a new block is made in its line at once and its
// header written there (CBlockFile::Alloc), and a new index page block's slots are threaded
// in that line (CPageStore); off, zeros, header and links are written piece by piece.

// A packed table finds the last block with room for a record through its room index
// (room_index.h) under it, instead of a walk down its free map.

// The session journals a record change inside an open transaction as its three records
// laid out at once, instead of through an inner transaction's begin and end; a begin or end
// nested in an open transaction only lays out its mark; and the clock is read once a unit
// of work (a transaction directly inside the outermost), whose records all carry that
// reading, instead of once a record.

// A record reads a stored field's bytes from its data where its selection's table places
// them (CRecord::GetRawField), instead of through the selection's call.

// A record is packed by its table's plan, worked out once: the fields walked straight, each
// passed over when a test of its bytes tells it empty, instead of each field's value text
// made through its descriptor; its entries are written without a test of the room left
// when the room holds the plan's bound of them, and its numbers' digits (and UIntToDecimal's)
// come by multiplications with reciprocals of powers of ten instead of divisions by 100. A
// stored record's values go to its keys through each indexed field's place, key and text
// cut worked out when the record file is set up, instead of through its descriptor.

// A text scanner splits a line sixteen bytes at a time, passing a block without a control
// byte at once, instead of byte by byte.
#pragma once

#include "foundation/path_switches.h"

// On unless the environment says BV_STORAGE_FAST_PATHS=0 when the process starts or its
// state is reset.

// Sets the switch for the scope and puts the earlier setting back on the way out.
using StStorageFastPaths = StPathSwitch<&SFastPaths::storage>;
