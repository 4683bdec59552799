#include "script/builtins/json_builtins.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "foundation/log.h"
#include "foundation/pstring.h"
#include "script/builtins/array_builtins.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/json_xml_conversion.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"

namespace {

constexpr ScriptHandleFamily kJson = ScriptHandleFamily::kJson;
constexpr int kArrayKeyMax = 63;

// Registers a value of tree for the running script; the unfreed-handles warning when the
// family reaches its limit.
ScriptHandle AddJsonHandle(CParser* parser, std::shared_ptr<const JsonNode> tree, const JsonNode* value) {
  const ScriptHandle handle = AddScriptHandle(kJson, parser, std::make_unique<CJsonScriptValue>(std::move(tree), value));
  if (ScriptHandleCount(kJson) == kJsonHandleWarning)
    LogMessage("[ERROR] Excessive unfreed JSON handles in script '%s'", PStrToString(parser->ScriptName()).c_str());
  return handle;
}

CAssociativeArray* ChildrenToArray(const JsonNode& node);

// A value as an element of a script array: objects and arrays nest.
void SetElementValue(const JsonNode& node, ScriptValue& out) {
  switch (node.kind) {
    case JsonNode::kNumber: return out.SetNumber(node.number);
    case JsonNode::kString: return out.SetText(node.text);
    case JsonNode::kTrue: return out.SetNumber(1);
    case JsonNode::kFalse: return out.SetNumber(0);
    case JsonNode::kNull: return out.SetHandle(0);
    case JsonNode::kArray:
    case JsonNode::kObject: return out.SetArray(ChildrenToArray(node));
  }
}

// Members keyed by their keys (cut to 63 bytes on a character boundary; a later member of
// the same cut key replaces the earlier), elements by their positions from 0.
CAssociativeArray* ChildrenToArray(const JsonNode& node) {
  auto* array = new CAssociativeArray;
  std::int32_t position = 0;
  for (const JsonMember& member : node.children) {
    ScriptValue key;
    ScriptValue value;
    if (node.kind == JsonNode::kObject) {
      Str255 cut;
      CToPStr(member.key.c_str(), cut, kArrayKeyMax);
      key.SetText(PStrToString(cut));
    } else {
      key.SetNumber(position++);
    }
    SetElementValue(member.value, value);
    StoreArrayElement(array, key, value);
    key.Clear();
    value.Clear();
  }
  return array;
}

// The first member of object whose key has exactly these bytes; null when none.
const JsonNode* FindMember(const JsonNode& object, const std::string& key) {
  for (const JsonMember& member : object.children)
    if (member.key == key) return &member.value;
  return nullptr;
}

// The step of an array id: its number truncated toward zero; an id that is not a number
// names no element.
const JsonNode* FindElement(const JsonNode& array, const ScriptValue& id) {
  if (id.kind != kValueNumber || !std::isfinite(id.payload.number)) return nullptr;
  const double position = std::trunc(id.payload.number);
  if (position < 0 || position >= static_cast<double>(array.children.size())) return nullptr;
  return &array.children[static_cast<std::size_t>(position)].value;
}

// JSON_Get into result; false after an argument error.
bool GetValue(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return false;
  auto* start = HandleArgument<CJsonScriptValue>(parser, args, 0, kJson);
  if (!start) return false;
  const JsonNode* current = start->Value();
  for (std::int32_t i = 1; i < args->Count() && current->IsContainer(); ++i) {
    if (current->kind == JsonNode::kArray) {
      current = FindElement(*current, *(*args)[i]);
    } else {
      std::string key;
      if (!TextArgument(parser, args, i, key)) return false;
      current = FindMember(*current, key);
    }
    if (!current || current->kind == JsonNode::kNull) {
      result->SetHandle(0);
      return true;
    }
  }
  if (current->IsContainer())
    result->SetHandle(AddJsonHandle(parser, start->Tree(), current));
  else
    SetElementValue(*current, *result);
  return true;
}

}  // namespace

void IntrinsicJSONParse(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (gNoSideEffects) return ReportError(parser, kErrNotNow);
  std::string text;
  if (!CheckExactCount(parser, args, 1) || !TextArgument(parser, args, 0, text)) return;
  auto tree = std::make_shared<JsonNode>();
  JsonReadError error;
  if (!ReadJson(text, *tree, error)) {
    LogMessage("[ERROR] JSONParse: error %s at position: %d", error.description, static_cast<int>(error.offset));
    return result->SetHandle(0);
  }
  const JsonNode* top = tree.get();
  result->SetHandle(AddJsonHandle(parser, std::move(tree), top));
}

void IntrinsicJSONGet(CParser* parser, ParameterArray* args, ScriptValue* result) { GetValue(parser, args, result); }

void IntrinsicJSONGetArray(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!GetValue(parser, args, result) || result->kind != kValueHandle) return;
  // The path ended at an object or array (a sub-handle made for it) or at nothing.
  std::unique_ptr<MScriptHandleObject> taken = RemoveScriptHandle(kJson, result->payload.scriptHandle);
  auto* value = dynamic_cast<CJsonScriptValue*>(taken.get());
  if (!value) return ReportObjectNotFound(parser);
  result->SetArray(ChildrenToArray(*value->Value()));
}

void IntrinsicJSONAsArray(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  if ((*args)[0]->kind == kValueHandle) {
    auto* value = HandleArgument<CJsonScriptValue>(parser, args, 0, kJson);
    if (value) result->SetArray(ChildrenToArray(*value->Value()));
    return;
  }
  std::string text;
  if (!TextArgument(parser, args, 0, text)) return;
  JsonNode tree;
  JsonReadError error;
  if (!ReadJson(text, tree, error)) return ReportError(parser, kErrJsonInvalid);
  // A top value that is no object or array has no elements.
  result->SetArray(ChildrenToArray(tree));
}

void IntrinsicJSONFree(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 1)) return;
  const ScriptValue& value = *(*args)[0];
  if (value.kind != kValueHandle || value.payload.scriptHandle == 0) return;
  if (!RemoveScriptHandle(kJson, value.payload.scriptHandle)) ReportObjectNotFound(parser);
}

void IntrinsicJSONAsXML(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string text;
  if (!CheckExactCount(parser, args, 1) || !TextArgument(parser, args, 0, text)) return;
  result->SetText(ConvertJSONToXML(text));
}

void IntrinsicXMLAsJSON(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string text;
  if (!CheckExactCount(parser, args, 1) || !TextArgument(parser, args, 0, text)) return;
  result->SetText(ConvertXMLToJSON(text, nullptr));
}
