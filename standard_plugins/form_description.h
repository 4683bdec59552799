// A form layout described as JSON, the form half of the standard plug-ins maker:
//   {"file": name, "type": "INVC" | "STMT" | ..., "width", "height", "margins": [l, t, r, b],
//    "cheque": true (a remittance on cheque stationery), "labels": {"across gap", "down gap",
//    "down first", "ask start label"} (a sheet of width x height labels), "comment": text,
//    "items": [item]}
// An item is {"kind": "text" | "field" | "rect" | "line" | "list" | "picture", "rect": [l, t, r, b],
// "size", "style" (1 bold), "align" ("L", "C", "R"), "border" (false: none), "visible"
// (a condition)} and by kind: text "text" (may embed <<expressions>>); field "expression",
// "format" ("date", "number" or "money"); line "to": [h, v] from the rect's top-left; list
// "search", "source" (a For Each table code: records of that table), "sort" (a field),
// "heading" (the heading row's height), "columns": [{"heading", "expression", "width",
// "align", "format"}]; picture "from" ("barcode", "image" or "builtin") and "source" (the
// barcode text, image name or built-in name; "=" and an expression), its "fill" the
// picture's opacity (100 unless given).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "forms/form_layout.h"

// Fills layout from the description; false with error set when it cannot.
bool ReadFormDescription(const nlohmann::json& in, FormLayout& layout, std::string& error);
