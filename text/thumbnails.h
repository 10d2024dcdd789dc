#pragma once
// The sites serve a picture at any size by a suffix behind its own name:
// "a.jpg_460x460q90.jpg" is "a.jpg" made small.
#include <string>
#include <string_view>

namespace taotu::text {

// The full-size picture behind a thumbnail address: every "_<w>x<h>.jpg",
// "_<w>x<h>q<n>.jpg" (also ending ".png" or ".webp") and "_.webp" that
// follows a picture's own extension goes, as does a quality alone
// ("_q50.jpg", "_Q75.jpg"), and so does a ".<w>x<h>" right
// before the extension that ends the address. Anything else stays.
std::string FullSizePicture(std::string_view address);

}  // namespace taotu::text
