// Today's item pages read from the data they carry, on text of any kind: a
// page that names data cut short, nested without end or written by no
// site gives an item or none, never a crash or a hang, and what it gives
// holds no part of the markup around it.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "itemdata/page_description.h"
#include "itemdata/picture_addresses.h"
#include "itemdata/read_item.h"

namespace {

using namespace taotu;

void CheckDescription(const itemdata::ItemDescription& description) {
  for (const std::string& picture : description.pictures) {
    FUZZ_CHECK(description.html.find("<img src=\"" + picture + "\">") != std::string::npos);
    FUZZ_CHECK(picture.find("&quot;") == std::string::npos && picture.find('"') == std::string::npos);
  }
}

void CheckReading(std::string_view page, itemdata::PageCoding coding) {
  const itemdata::ItemReading reading = itemdata::ReadItemData(page, coding);
  FUZZ_CHECK(!(reading.item && reading.malformed));
  if (!reading.item) return;
  for (const std::string& picture : itemdata::MainPicturesOf(*reading.item)) {
    FUZZ_CHECK(!picture.empty() && picture.find('"') == std::string::npos);
  }
  CheckDescription(reading.item->description);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckReading(input, itemdata::PageCoding::Gbk);
  CheckReading(input, itemdata::PageCoding::Utf8);
  CheckDescription(itemdata::DescriptionOfMarkup(itemdata::DocumentMarkup(input)));
  return 0;
}
