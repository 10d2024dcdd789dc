#pragma once
// Which worker an entry of the list goes to, told by its ending alone.
#include <string_view>

namespace taotu::text {

enum class WorkerKind { DirectImage, CsvPackage, ItemPage, None };

// By the entry's ending, exact and case-sensitive: "_.webp", ".jpg", ".gif",
// ".png" a picture; ".csv" a package; anything else not empty an item page.
WorkerKind ChooseWorker(std::string_view entry);

}  // namespace taotu::text
