// The thumbnail of a layout file: its first page printed over sample records of its kind
// (a form without records once) into the small picture the file keeps
// (forms/layout_preview.h), which the print windows show for the layout. The forms
// designer makes it each time it saves a layout. Main thread.
#pragma once

#include <string>

// Prints the layout's thumbnail into it; false (logged) when the layout cannot be printed
// or is a Form Group.
bool MakeLayoutThumbnail(const std::string& path);
