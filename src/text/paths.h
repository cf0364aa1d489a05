#pragma once

#include <string>
#include <string_view>

namespace dxf {

// The folder part of a path with its trailing separator: "C:\work\plan.dxf"
// gives "C:\work\". Both "\" and "/" separate; a path without either gives
// the whole path followed by "\".
std::string folderOfPath(std::string_view path);

}  // namespace dxf
