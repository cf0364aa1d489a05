#pragma once

#include <string>
#include <string_view>

namespace text {

// The folder part of a path with its trailing separator: "C:\work\plan.dxf"
// gives "C:\work\". Both "\" and "/" separate; a path without either gives
// the whole path followed by "\".
std::string folderOfPath(std::string_view path);

// The same folder part, or "" for a path without a separator: where a file
// dialog starts looking for it.
std::string containingFolder(std::string_view path);

}  // namespace text
