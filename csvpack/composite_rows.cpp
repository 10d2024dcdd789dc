#include "csvpack/composite_rows.h"

namespace taotu::csvpack {

CompositeRows::CompositeRows() : file_(platform::ScratchFile::Open()) {}

CompositeRows::~CompositeRows() = default;

void CompositeRows::PushFront(std::string row) {
  if (file_) {
    if (const auto offset = file_->Append(row)) {
      places_.push_back({*offset, row.size()});
      return;
    }
    MoveToMemory();
  }
  inMemory_.push_back(std::move(row));
}

std::size_t CompositeRows::Size() const { return places_.size() + inMemory_.size(); }

void CompositeRows::Clear() {
  places_.clear();
  inMemory_.clear();
  if (file_) file_->Clear();
}

bool CompositeRows::ForEach(const std::function<bool(std::string_view row)>& take) const {
  for (auto row = inMemory_.rbegin(); row != inMemory_.rend(); ++row) {
    if (!take(*row)) return false;
  }
  for (auto place = places_.rbegin(); place != places_.rend(); ++place) {
    const std::optional<std::string> row = file_->Read(place->offset, place->size);
    if (!row || !take(*row)) return false;
  }
  return true;
}

std::vector<std::string> CompositeRows::All() const {
  std::vector<std::string> rows;
  rows.reserve(Size());
  ForEach([&rows](std::string_view row) {
    rows.emplace_back(row);
    return true;
  });
  return rows;
}

void CompositeRows::MoveToMemory() {
  // The rows in memory are newer than those in the file.
  std::vector<std::string> rows;
  for (const Place& place : places_) {
    if (auto row = file_->Read(place.offset, place.size)) rows.push_back(std::move(*row));
  }
  rows.insert(rows.end(), std::make_move_iterator(inMemory_.begin()),
              std::make_move_iterator(inMemory_.end()));
  inMemory_ = std::move(rows);
  places_.clear();
  file_.reset();
}

}  // namespace taotu::csvpack
