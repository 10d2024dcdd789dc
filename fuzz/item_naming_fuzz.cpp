// The item's id from its address and its folder title from its page, on text of any kind.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "item/item_naming.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"

namespace {

using namespace taotu;
using namespace taotu::text;

void CheckId(std::string_view address) {
  const auto id = item::ItemIdOf(address);
  FUZZ_CHECK(id.has_value() == Contains(address, "id="));
  if (id) FUZZ_CHECK(address.find(*id) != std::string_view::npos);
}

void CheckTitle(std::string_view page) {
  const auto raw = item::RawTitleOf(page);
  if (!Contains(page, "<title>")) FUZZ_CHECK(!raw);
  if (!raw) return;
  FUZZ_CHECK(page.find(*raw) != std::string_view::npos && !Contains(*raw, "</title>"));

  const std::string title = item::CleanTitle(*raw);
  FUZZ_CHECK(title.size() <= raw->size());
  // Whole characters are deleted or replaced, so the characters after them keep their boundaries and none
  // of the characters a folder name cannot hold is left.
  const std::string& openingMark = "《"_gbk;  // named first: clang 14 crashes on it inside the braced list
  const std::string& closingMark = "》"_gbk;
  for (const std::string& c :
       {std::string("-"), std::string("/"), std::string("\\"), std::string("|"), std::string("*"),
        std::string("&"), std::string("."), std::string("@"), std::string(">"), std::string("<"),
        std::string("\""), openingMark, closingMark}) {
    FUZZ_CHECK(!Contains(title, c));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckId(input);
  CheckTitle(input);
  // A bare title too, without the tags around it.
  const std::string title = item::CleanTitle(input);
  FUZZ_CHECK(!Contains(title, "-") && title.size() <= input.size());
  return 0;
}
