// Taking engine paths apart: the folder and file name of a path, the
// separator change from device paths, and whether a text read from a file
// can serve as one path component.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Every '\' made '/'. Paths read from user files and the registry go through
// this before any check, so that a '\' cannot hide a ".." component.
std::u16string toEnginePath(std::u16string_view devicePath);

// Everything up to and including the last '/' or '\'; empty when there is none.
std::u16string_view folderOf(std::u16string_view path);
// Everything after the last '/' or '\'.
std::u16string_view fileNameOf(std::u16string_view path);

// Whether name can be one component of a path: not empty, no separator, no
// drive colon, no control character, and not "." or "..".
bool isPlainFileName(std::u16string_view name);

} // namespace engine
