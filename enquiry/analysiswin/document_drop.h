// Documents dropped onto the Navigator and the Welcome window: a drag of exactly one file
// that the program opens as a document (a current document, an older one it converts, or a
// backup) is taken, and dropping it has the main loop open it (QueueFileToOpen). Main
// thread.
#pragma once

#include <string>

struct DropData;

// The one document of the drag; "" when the drag holds another number of files or a file
// of another type.
std::string DroppedDocument(const DropData& data);
