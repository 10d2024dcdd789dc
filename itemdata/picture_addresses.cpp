#include "itemdata/picture_addresses.h"

#include <algorithm>

#include "platform/http.h"
#include "text/thumbnails.h"

namespace taotu::itemdata {

namespace {

void AddNew(std::vector<std::string>& addresses, std::string address) {
  if (address.empty() || std::find(addresses.begin(), addresses.end(), address) != addresses.end()) return;
  addresses.push_back(std::move(address));
}

}  // namespace

std::string PictureAddress(std::string_view written) {
  if (written.empty()) return {};
  std::string address = text::FullSizePicture(platform::AddressAsFetched(written));
  // A quote is no part of an address, as a browser asks for it, and it
  // would end the attribute the address is written into again.
  for (std::size_t at = address.find('"'); at != std::string::npos; at = address.find('"', at))
    address.replace(at, 1, "%22");
  return address;
}

void AddPicture(std::vector<std::string>& pictures, std::string_view written) {
  AddNew(pictures, PictureAddress(written));
}

void AddAddress(std::vector<std::string>& addresses, std::string_view written) {
  AddNew(addresses, platform::AddressAsFetched(written));
}

std::vector<std::string> MainPicturesOf(const ItemValue& item) {
  std::vector<std::string> pictures = item.gallery;
  for (const Swatch& swatch : item.swatches) AddNew(pictures, swatch.picture);
  for (const std::string& video : item.videos) AddNew(pictures, video);
  return pictures;
}

}  // namespace taotu::itemdata
