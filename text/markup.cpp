#include "text/markup.h"

namespace taotu::text {

std::string AttributeValue(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    // Only a whole name: "src" inside "data-src" is another attribute.
    if (at == 0 || (tag[at - 1] != ' ' && tag[at - 1] != '\t' && tag[at - 1] != '\n' && tag[at - 1] != '\r'))
      continue;
    std::size_t i = at + name.size();
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    const std::size_t close = tag.find(tag[i], i + 1);
    if (close != std::string_view::npos) return std::string(tag.substr(i + 1, close - i - 1));
  }
  return {};
}

std::string LazyPictureAddress(std::string_view tag) {
  for (std::string_view name : {"data-src", "data-ks-lazyload", "data-lazy-src", "src"}) {
    if (std::string address = AttributeValue(tag, name); !address.empty()) return address;
  }
  return {};
}

}  // namespace taotu::text
