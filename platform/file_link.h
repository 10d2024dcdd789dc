#pragma once
// A link to a local file, for a page the program writes in GBK.
#include <string>
#include <string_view>

namespace taotu::platform {

// "file://" + the absolute native path, as GBK text: each character GBK
// spells stays as it is; a byte that would end or bend the link (a quote,
// "%", "#", "?", a blank, a control byte) and every byte of what GBK cannot
// spell (a character it lacks, bytes that are not UTF-8) is written "%XX",
// so the link leads to the very bytes of the path.
std::string FileLinkOf(std::string_view nativePath);

}  // namespace taotu::platform
