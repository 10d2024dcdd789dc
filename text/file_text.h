#pragma once
// The text of the files people hand the program, as GBK, whatever encoding
// they were saved in.
#include <string>
#include <string_view>

namespace taotu::text {

// A list file's bytes as list text, in the encodings people save lists in:
// UTF-16 by its byte-order mark (Notepad's "Unicode", Excel's "Unicode
// text"), UTF-8 when the bytes are valid UTF-8 and hold non-ASCII ones (a
// byte-order mark dropped), else GBK as it is. The text ends at its first
// zero character; LF-only line ends become CR LF.
std::string ListFileText(std::string_view bytes);

// A Taobao Assistant package as GBK text. Taobao Assistant writes UCS-2 with a byte-order
// mark; without one the order is read off where the zero bytes of ASCII
// characters fall, and a file without zero bytes is UTF-8 or GBK text.
std::string PackageText(const std::string& bytes);

}  // namespace taotu::text
