/*
 * Picks an entry's worker from its last bytes alone.
 */
#include "text/entry_kind.h"

#include "text/gbk_text.h"

namespace taotu::text {

WorkerKind ChooseWorker(std::string_view entry) {
  const std::string_view last4 = Right(entry, 4);
  // Right returns a shorter entry whole, so a bare ".png" is still a picture.
  if (Right(entry, 6) == "_.webp" || last4 == ".jpg" || last4 == ".gif" || last4 == ".png") {
    return WorkerKind::DirectImage;
  }
  if (last4 == ".csv") return WorkerKind::CsvPackage;
  if (!entry.empty()) return WorkerKind::ItemPage;
  return WorkerKind::None;
}

}  // namespace taotu::text
