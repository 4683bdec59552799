// The XML writer built-ins of scripts: CreateXMLDoc, BeginXMLElement, AddXMLElement,
// EndXMLElement and FinaliseXMLDoc. Each writer drives the system's XMLWriter (indenting,
// UTF-8 checked, tabs as entities) into a temporary file of its own that FinaliseXMLDoc
// reads back and deletes; writers live in the XML writer family of the handle registries
// (script_handles.h). Element and attribute names must be XML names (error 17 otherwise),
// so the text stays well formed. Registered from data/intrinsics/xml_writer.tsv.
#pragma once

#include <string_view>

// True when name is an XML name: a letter, "_", ":" or a non-ASCII byte first, then also
// digits, "-" and ".".
bool IsXmlName(std::string_view name);
