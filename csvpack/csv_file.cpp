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

bool WriteCompositeFile(platform::FileSystem& files, const std::string& path,
                        const std::deque<std::string>& convertedRows) {
  const std::unique_ptr<platform::FileWriter> writer = files.CreateFile(path);
  if (!writer) return false;
  constexpr std::size_t kPiece = 256 * 1024;
  std::string piece = CsvHeader() + "\r\n";
  for (const std::string& row : convertedRows) {
    if (piece.size() >= kPiece) {
      if (!writer->Append(piece)) return false;
      piece.clear();
    }
    piece += row;
    piece += "\r\n";
  }
  return writer->Append(piece) && writer->Commit();
}

}  // namespace taotu::csvpack
