// The per-table record exports: names, products, jobs, job sheet items, assets and asset
// categories as tab-separated text with a header line and a fixed column set each
// (data/record_export_columns.tsv), and the recipe exports of products and build rows.
// They write through the common run of selection_text_export.h; the six record exports
// first offer themselves to the server, the recipe exports always run locally.
//
// Recipe lines (no header): ExportRecipes writes, for every selected product that has a
// recipe (Flags 0x400), one line per build row in recipe order: product code, TAB, part
// code, TAB, quantity "%1.4f". ExportBuildRecipes writes one line per selected build row:
// the code of its product (empty when that product no longer exists), TAB, quantity, TAB,
// part code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/types.h"

class CRecord;
class CSelection;
class CTextFile;

// Each takes a selection of its table and the file to write (null: an interactive export,
// which this program does not offer: nothing is written). 0, kExportStopped after Stop,
// else the first file error. The file is closed on return; the selection is left sorted
// as the export sorted it.
OSErr ExportNames(CSelection& selection, CTextFile* file);
OSErr ExportProducts(CSelection& selection, CTextFile* file);
OSErr ExportJobs(CSelection& selection, CTextFile* file);
OSErr ExportJobSheet(CSelection& selection, CTextFile* file);
OSErr ExportAssets(CSelection& selection, CTextFile* file);
OSErr ExportAssetCategories(CSelection& selection, CTextFile* file);
// A selection of products / of build rows.
OSErr ExportRecipes(CSelection& selection, CTextFile* file);
OSErr ExportBuildRecipes(CSelection& selection, CTextFile* file);

// One value of a loaded record in an encoding of the record export columns (T, F, D, M, I,
// U, R2-R12, C, PRICING); empty for another encoding.
std::string RecordFieldValue(CRecord& record, std::int16_t field, std::string_view encoding);

// The column headings of a table's record export, in column order (empty for a table
// without one).
std::vector<std::string> RecordExportHeadings(std::int16_t table);
