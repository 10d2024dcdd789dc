#include "text/paths.h"

#include "platform/file_names.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/joined.h"

namespace taotu::text {

std::string JoinPath(std::string_view folder, std::string_view name) {
  return Joined({folder, EndsWithWhole(folder, "\\") ? "" : "\\", name});
}

std::string JobFolderPath(std::string_view saveFolder, std::string_view jobFolder) {
  std::string path;
  PutJobFolderPath(path, saveFolder, jobFolder);
  return path;
}

void PutJobFolderPath(std::string& path, std::string_view saveFolder, std::string_view jobFolder) {
  path.assign(saveFolder);
  if (!EndsWithWhole(saveFolder, "\\")) path += '\\';
  path.append(jobFolder).append("\\");
}

std::string FolderOf(std::string_view path) {
  int last = -1;
  TextSearch search(path);
  for (int at = search.Find("\\"); at > 0; at = search.Find("\\", at + 1)) last = at;
  return std::string(path.substr(0, last < 0 ? 0 : static_cast<std::size_t>(last)));
}

std::string LastPieceName(std::string_view address) {
  return platform::SafeNamePiece(LastPiece(address, "/"));
}

std::string CsvBaseName(const std::string& entry) {
  std::string name;
  for (std::size_t i = 0; i < entry.size();) {
    if (i + 4 <= entry.size() && (entry[i] == '.') && (entry[i + 1] | 0x20) == 'c' &&
        (entry[i + 2] | 0x20) == 's' && (entry[i + 3] | 0x20) == 'v') {
      i += 4;
      continue;
    }
    const std::size_t n = CharacterBytes(entry, i);
    name.append(entry, i, n);
    i += n;
  }
  return LastPiece(ReplaceAll(name, "/", "\\"), "\\");
}

std::string CompactDateTime(const platform::LocalDateTime& t) {
  return Decimal(t.year) + Decimal(t.month) + Decimal(t.day) + Decimal(t.hour) + Decimal(t.minute) +
         Decimal(t.second);
}

std::string JobFolderName(const platform::LocalDateTime& now, int count) {
  return CompactDateTime(now) + "共淘图"_gbk + Decimal(count) + "个地址"_gbk;
}

}  // namespace taotu::text
