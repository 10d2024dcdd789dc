#include "csvpack/csv_file.h"

#include "csvpack/csv_header.h"
#include "text/gbk_text.h"

namespace taotu::csvpack {

std::string ConvertRowText(std::string_view text) {
  std::string t(text);
  for (int pass = 0; pass < 999 && text::Contains(t, "\"\"\""); ++pass)
    t = text::ReplaceAll(t, "\"\"\"", "\"\"");
  return text::ReplaceAll(t, "|||", "\"");
}

std::string BuildCsvFile(std::string_view text) { return CsvHeader() + "\r\n" + ConvertRowText(text); }

bool WriteCompositeFile(platform::FileSystem& files, const std::string& path, const CompositeRows& rows) {
  const std::unique_ptr<platform::FileWriter> writer = files.CreateFile(path);
  if (!writer) return false;
  constexpr std::size_t kPiece = 256 * 1024;
  std::string piece = CsvHeader() + "\r\n";
  const bool all = rows.ForEach([&](std::string_view row) {
    if (piece.size() >= kPiece) {
      if (!writer->Append(piece)) return false;
      piece.clear();
    }
    piece += row;
    piece += "\r\n";
    return true;
  });
  return all && writer->Append(piece) && writer->Commit();
}

}  // namespace taotu::csvpack
