/*
 * Cuts a path after its last "\" or "/", keeping that separator as the end of the folder.
 */
#include "text/paths.h"

namespace text {

std::string containingFolder(std::string_view path)
{
    const auto last = path.find_last_of("\\/");
    if (last == std::string_view::npos)
        return {};
    return std::string(path.substr(0, last + 1));
}

std::string folderOfPath(std::string_view path)
{
    std::string folder = containingFolder(path);
    // A path without a separator is taken as a folder itself, so "plan" gives "plan\".
    if (folder.empty())
        return std::string(path) + "\\";
    return folder;
}

}  // namespace text
