#pragma once
// Whether bytes stored under a picture's name are a picture: an error page
// or a login page a server sends in its place must not take the name.
#include <cstddef>
#include <string_view>

namespace taotu::transfer {

// The first bytes LooksLikePicture needs.
inline constexpr std::size_t kSignatureBytes = 12;

// True for a name ending in .jpg, .png, .gif, .webp or .tbi, in any case.
bool IsPictureName(std::string_view path);

// True when `head` begins like a JPEG, PNG, GIF or WebP file.
bool LooksLikePicture(std::string_view head);

}  // namespace taotu::transfer
