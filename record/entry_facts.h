#pragma once
// What the report shows of one entry, gathered while the entry runs and kept
// in the journal once it finished, so that a job going on shows its earlier
// entries as they were. All text is UTF-8; paths are relative to the job
// folder with "/" between their pieces.
#include <string>
#include <string_view>
#include <vector>

namespace taotu::record {

struct EntryFacts {
  std::string title;   // an item's page title, cleaned
  std::string itemId;  // an item's id, from its address
  std::string folder;  // an item's own folder; "" without one
  std::string detailPage;
  // Pictures the entry made, by where they went: an item's main and property
  // pictures, its description's, the style sheets'; any other picture
  // (a flat job, a picture address, a package's pictures).
  std::vector<std::string> mainPictures, descriptionPictures, otherPictures, pictures;
  int files = 0;  // files the entry made, its CSV packages aside
  bool hasRow = false;
  std::string rowTitle, rowPrice;
  int rowPictures = 0;
  std::vector<std::string> failures;  // "address reason", as the download log showed them
  bool wall = false;                  // a login page or a robot check came in the item's place

  // A file the entry made, sorted by the folder it lies in.
  void AddFile(std::string_view relativePath);
};

// The facts as one journal record's text, and back; a line that cannot be
// read is skipped, so a damaged record still gives what it can.
std::string FactsText(const EntryFacts& facts);
EntryFacts FactsFromText(std::string_view text);

}  // namespace taotu::record
