// What a signature of a resource list covers: the resources that change what a report,
// form or script file does. The older content checksum (CBlobList::ContentChecksum) takes
// the same resources but only part of their bytes; keyed signatures take SignedContent.
#pragma once

#include <string>

class CBlobList;
class CResource;

// Whether a signature covers the resource: it has data, its type is none of those that
// hold settings, placement, pictures or the signatures themselves ('Priv'), and of the
// custom controls ('CCtD') only kinds 9 and 10 count. Moves a 'CCtD' resource's cursor.
bool IsSignedResource(CResource* resource);

// The bytes a keyed signature covers: each signed resource in type and id order, as its
// type, id and size (big-endian, 4 bytes each) followed by its whole data; so neither the
// list's order nor a shift of bytes from one resource to another goes unseen.
std::string SignedContent(const CBlobList& list);
