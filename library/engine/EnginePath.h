// Engine paths: '/'-separated paths from the device root ("/T/Drug/drug.act")
// as titles, links and user files name them. They become device paths
// ("\T\Drug\drug.act") only when a file is opened. Paths read from a title,
// a user file or the registry are hostile, so the checks that keep them in
// their folder live here too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A leading '\' when the path does not begin with '/', every '/' made '\'.
std::u16string toDevicePath(std::u16string_view enginePath);
// Every '\' made '/'.
std::u16string toEnginePath(std::u16string_view devicePath);

// Everything up to and including the last '/' or '\'; empty when there is none.
std::u16string_view folderOf(std::u16string_view path);
// Everything after the last '/' or '\'.
std::u16string_view fileNameOf(std::u16string_view path);

// Whether path names something inside folder (or below it), compared without
// regard to case. A path with a ".." or "." component is never inside: it
// could climb out once the device resolves it.
bool isInsideFolder(std::u16string_view path, std::u16string_view folder);

// Removes every "/.." together with the component before it, repeatedly, and
// every "/." component; a ".." with nothing before it is dropped.
std::u16string collapseDotSegments(std::u16string_view path);

// Whether name can be one component of a path: not empty, no separator, no
// drive colon, no control character, and not "." or "..".
bool isPlainFileName(std::u16string_view name);

} // namespace engine
