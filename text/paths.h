#pragma once
// The pieces of the paths every worker builds: GBK text, backslashes.
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace taotu::text {

// `folder` and `name` joined by one backslash (none added when `folder`
// already ends with one).
std::string JoinPath(std::string_view folder, std::string_view name);

// The job's folder under the save location, ending with a backslash.
std::string JobFolderPath(std::string_view saveFolder, std::string_view jobFolder);
// The same put in `path`, in place of what it held (and in its room).
void PutJobFolderPath(std::string& path, std::string_view saveFolder, std::string_view jobFolder);

// The folder of a path, up to and with its last backslash ("" without one).
std::string FolderOf(std::string_view path);

// The last piece of an address cut at "/" (query and all; an empty piece
// after a final "/" does not count), made safe as a file name.
std::string LastPieceName(std::string_view address);

// The file's name without ".csv" (in any letter case, wherever it stands)
// and without its folders, cut at backslashes and at the native separator.
std::string CsvBaseName(const std::string& entry);

// Year, month, day, hour, minute, second without leading zeros or
// separators, then "共淘图", the count and "个地址".
std::string JobFolderName(const platform::LocalDateTime& now, int count);

// The same date-time digits alone: "20141110953".
std::string CompactDateTime(const platform::LocalDateTime& now);

}  // namespace taotu::text
