// Reading and writing the pieces of a layout's resources that every item kind shares:
// length-prefixed texts (UTF-8, Mac Roman in old files), side resources as byte strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/types.h"

class CBlobList;
class CResource;

// The length-prefixed text at the cursor: made UTF-8 from Mac Roman when it is not valid
// UTF-8, then cut to limit bytes on a character boundary. Past the end: empty.
std::string ReadLayoutString(CResource& resource, std::size_t limit = 255);
// Writes text cut to limit (and 255) bytes on a character boundary, length-prefixed.
void WriteLayoutString(CResource& resource, const std::string& text, std::size_t limit = 255);

// The data of the resource of that type and id; false (bytes empty) when absent.
bool GetResourceBytes(CBlobList& list, FourCharCode type, std::int16_t id, std::string& bytes);
// Stores bytes as the resource of that type and id, replacing any other.
void PutLayoutResourceBytes(CBlobList& list, FourCharCode type, std::int16_t id, const std::string& bytes);
// The rest of the resource's data after its cursor (the cursor moves to the end).
std::string RemainingBytes(CResource& resource);
