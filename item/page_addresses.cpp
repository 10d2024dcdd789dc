#include "item/page_addresses.h"

#include "item/item_run.h"
#include "text/gbk_text.h"

namespace taotu::item {

using namespace text;

std::string PageTextOf(std::string_view fetched) { return ReplaceAll(UpToZero(fetched), ")", "\""); }

std::span<const DescSource> DescSources() {
  static constexpr DescSource kDescSources[] = {
      {1, "g_config.dynamicScript(\"", "g_config.dynamicScript(\""},
      {2, "descUrl", "descUrl\":\""},
      {3, "data-tfs-url=", "data-tfs-url=\""},
  };
  return kDescSources;
}

std::optional<std::string> DescriptionAddress(const std::string& pageText, const DescSource& source) {
  if (!Contains(pageText, source.test)) return std::nullopt;
  std::string address = Between(pageText, source.cut, "\"");
  if (!address.starts_with("http://") && !address.starts_with("https://")) return std::nullopt;
  return address;
}

std::string StyleSheetCandidate(std::string link) {
  for (std::string_view cut : {")", "'", "\"", "_30x30.jpg", "_160x160.jpg", "_40x40.jpg", "_.webp"}) {
    link = DeleteAll(link, cut);
  }
  return link;
}

std::vector<std::string> PagesAheadOf(const std::string& fetched, bool detail, bool other) {
  std::vector<std::string> pages;
  if (detail) {
    const std::string pageText = PageTextOf(fetched);
    for (const DescSource& source : DescSources()) {
      if (auto address = DescriptionAddress(pageText, source)) pages.push_back(std::move(*address));
    }
  }
  if (other) {
    for (const std::string& link : HttpLinks(std::string(UpToZero(fetched)))) {
      std::string candidate = StyleSheetCandidate(link);
      if (Contains(candidate, ".css")) pages.push_back(std::move(candidate));
    }
  }
  return pages;
}

}  // namespace taotu::item
