// Form Groups: a file of the same kind and type as a form layout ('INVC', 'STMT', ...) that
// holds no items but the names of member layouts, printed one after another as one
// multi-page form; a member "#" is a pause for a change of paper. Its resources:
//   type    id    content
//   'FHDR'  0     int16 0, int16 item count 0, int16 page values 500, 700, 0, 0, 1, the
//                 group text (length-prefixed), four zero flag bytes; nothing after them
//   'META'  1     int16 1: the file is a Form Group
//   'TEXT'  5000  comment, when there is one
//   'VERS'  1     version text, length-prefixed
//   '.BMP'  -1    the members' pictures cascaded (forms/layout_preview.h), written on save
// The group text is "00//" and the member names joined by ';', at most 254 bytes. A file
// is a group when its header's text begins "00//", whatever 'META' says. Damage (an
// unreadable map, a version word above 4, no header) is refused with an error and nothing
// read. Main thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/types.h"

class CBlobList;
class CXDataFile;

constexpr std::size_t kMaxGroupTextBytes = 254;
constexpr char kGroupPauseMember[] = "#";
// WriteFormGroup's answer for members that do not fit the group text (paramErr).
constexpr OSErr kFormGroupTooLong = -50;

// The members of a group text ("00//A;#;B": A, #, B; "00//": none). Empty for a text that
// is not a group's.
std::vector<std::string> SplitGroupList(const std::string& text);
// text := "00//" and the members joined by ';'. False, text holding the members that fit,
// when the next name would make it longer than 254 bytes.
bool BuildGroupText(const std::vector<std::string>& members, std::string& text);

// A Form Group in memory.
struct FormGroup {
  std::vector<std::string> members;
  std::string comment;  // 'TEXT' 5000
  std::string version;  // 'VERS' 1
};

// Reads the group from a resource list. False when the list is no layout (error set) or a
// layout but no group (error empty); group left empty either way.
bool ReadFormGroupMap(CBlobList& map, FormGroup& group, std::string& error);
// The same from a file (its type from its name).
bool ReadFormGroup(CXDataFile& file, FormGroup& group, std::string& error);
// The group of the file at path; false (logged when the file cannot be read) when it is no
// Form Group.
bool ReadFormGroupFile(const std::string& path, FormGroup& group);
bool IsFormGroupFile(const std::string& path);

// Fills map (emptied first) with the group's resources; false, map untouched, when the
// members do not fit the group text.
bool WriteFormGroupMap(CBlobList& map, const FormGroup& group);
// Writes the group as the whole content of the file, made with fileType when missing. 0,
// the error of the write, or kFormGroupTooLong (nothing written).
OSErr WriteFormGroup(CXDataFile& file, FourCharCode fileType, const FormGroup& group);

// The path of a member layout by name: the custom forms folder first, then the standard
// one, then the reports folders (where forms without records live); "" when none holds it.
std::string FormGroupMemberPath(const std::string& name);
