#pragma once

#include <string>
#include <string_view>

namespace korvane {

// Replaces the file's content as a whole: the new content goes to a temporary file beside it,
// reaches the disk, and then takes the file's place, so that a crash or a full disk leaves
// either the old file or the new one, never a part of either. A file that existed keeps its
// permissions; a symbolic link keeps pointing at the file it names, which is replaced.
// Raises std::system_error naming the file.
void ReplaceFileContent(const std::string& fileName, std::string_view content);

}  // namespace korvane
