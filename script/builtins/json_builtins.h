// The JSON built-ins of scripts: JSON_Parse, JSON_Get, JSON_GetArray, JSON_AsArray and
// JSON_Free, and the conversions JSON_AsXML and XML_AsJSON (json_xml_conversion.h). A parsed
// text is a tree (json_reader.h) shared by its document handle and every sub-handle taken
// from it, so a sub-handle stays usable after its document is freed. Handles live in the
// JSON family of the registries (script_handles.h). Registered from data/intrinsics/json.tsv.
#pragma once

#include <memory>

#include "script/builtins/json_reader.h"
#include "script/builtins/script_handles.h"

// The object behind a JSON handle: one value of a shared tree.
class CJsonScriptValue : public MScriptHandleObject {
 public:
  CJsonScriptValue(std::shared_ptr<const JsonNode> tree, const JsonNode* value)
      : mTree(std::move(tree)), mValue(value) {}
  const JsonNode* Value() const { return mValue; }
  const std::shared_ptr<const JsonNode>& Tree() const { return mTree; }

 private:
  std::shared_ptr<const JsonNode> mTree;
  const JsonNode* mValue;
};

// The live JSON objects at which the unfreed-handles warning is logged.
constexpr std::size_t kJsonHandleWarning = 10;
