#pragma once
// Row text to the bytes of a package file.
#include <string>
#include <string_view>

#include "csvpack/composite_rows.h"
#include "platform/file_system.h"

namespace taotu::csvpack {

// Every run of three or more quotes becomes two, then every "|||" a quote.
std::string ConvertRowText(std::string_view text);

// CsvHeader, CR LF and the converted text.
std::string BuildCsvFile(std::string_view text);

// Writes the file `path`: CsvHeader, CR LF, then each converted row followed
// by CR LF. It goes to disk in pieces, so a package of many thousand rows
// never stands in memory twice.
bool WriteCompositeFile(platform::FileSystem& files, const std::string& path, const CompositeRows& rows);

}  // namespace taotu::csvpack
