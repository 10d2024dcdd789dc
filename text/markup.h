#pragma once
// Reading single tags of a page's markup.
#include <string>
#include <string_view>

namespace taotu::text {

// The quoted value of the attribute `name` ("data-src") in a tag
// ("<img data-src=\"a.jpg\" src=\"s.gif\">"); "" when the tag has none.
// "src" is not found inside "data-src". Entities stay as written.
std::string AttributeValue(std::string_view tag, std::string_view name);

// The picture an <img> tag shows once its page has scrolled to it: its lazy
// address (data-src, data-ks-lazyload, data-lazy-src) before its src, which
// holds a placeholder until then. "" when it names none.
std::string LazyPictureAddress(std::string_view tag);

}  // namespace taotu::text
