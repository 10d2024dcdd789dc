#pragma once
// Addresses as an item's data or markup writes them, made the addresses the
// program fetches: entities read, scheme-relative ones over http, pictures
// at full size.
#include <string>
#include <string_view>
#include <vector>

#include "itemdata/item_value.h"

namespace taotu::itemdata {

// What a shop keeper copies of an item's pictures: the gallery, then the
// swatches' pictures the gallery does not hold, then the gallery's video.
std::vector<std::string> MainPicturesOf(const ItemValue& item);

// The full-size picture of an address as written, a quote in it written
// "%22"; "" for "".
std::string PictureAddress(std::string_view written);

// Adds the picture of `written` to the list unless it is there already (a
// gallery or a list of swatches names a picture once) or `written` is "".
void AddPicture(std::vector<std::string>& pictures, std::string_view written);

// The same for an address that is not a picture's (a video's): fetched as
// written, no size taken off.
void AddAddress(std::vector<std::string>& addresses, std::string_view written);

}  // namespace taotu::itemdata
