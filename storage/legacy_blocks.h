// Byte-order conversion of the blocks of older documents. Documents written by older
// versions store every number big-endian; the block file passes each block it reads to
// SwapBlockByteOrder (installed as gSwapBlockByteOrder, block_file.h), which converts it in
// place by its kind, so the rest of the engine only ever sees current-order blocks.
#pragma once

#include <cstdint>

#include "storage/schema.h"

class CBlockFile;

// Converts one block of file (its block size; for fixed-slot blocks the schema of its
// superblock, else gCurrentSchema) in place. True when the block was converted (or, in
// debug mode, an unknown big-endian kind retagged as an index page block); false when it
// is already in the current order, encrypted or not recognised (left alone). Counts and
// positions read from the block are bounded by it: runs of application data are cut at
// the payload's end; an index page count beyond its page, an application data position
// outside the payload or a fixed-slot block of a table outside the schema converts what
// lies inside and is reported as file system corruption. Superblock header counts beyond
// 35 and 120 are converted up to those limits and left for the superblock read to refuse.
bool SwapBlockByteOrder(CBlockFile* file, unsigned char* block);

// Converts the fields of one record image (the table's RecordLength bytes) in place by the
// fields' types. Without fromFirstField it starts at field 4 (after the record header);
// without toLastField it stops before field 4. The server proxy converts records that
// travel in big-endian order with it too.
void SwapRecordByteOrder(const TableDescriptor& table, unsigned char* record, bool fromFirstField, bool toLastField);

// The conversions of single block kinds (after the block header was converted): the
// superblock, an index page block and the application data block, each of blockSize bytes.
// False when a count or position had to be bounded (the damage is the caller's to report).
bool SwapSuperBlock(unsigned char* block, std::uint32_t blockSize);
bool SwapIndexPageBlock(unsigned char* block, std::uint32_t blockSize);
bool SwapApplDataBlock(unsigned char* block, std::uint32_t blockSize);

// Makes SwapBlockByteOrder the block file's converter (the file system does so when made).
void InstallLegacyBlockConversion();
