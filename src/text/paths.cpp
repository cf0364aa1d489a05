#include "dxf/paths.h"

namespace dxf {

std::string folderOfPath(std::string_view path)
{
    const auto last = path.find_last_of("\\/");
    if (last == std::string_view::npos)
        return std::string(path) + "\\";
    return std::string(path.substr(0, last + 1));
}

}  // namespace dxf
