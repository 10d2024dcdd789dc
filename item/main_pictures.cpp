// 下载主图: every picture the item page names, at full size, into
// "主图及属性图\", and the item's record file.
#include <utility>

#include "item/steps.h"
#include "itemdata/picture_addresses.h"
#include "platform/http.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/thumbnails.h"

namespace taotu::item {

using namespace text;

namespace {

// Deleted from every address in this order: the quote characters a match
// ends with, then the thumbnail suffixes the sites append ("_310x310.jpg"
// twice, as the sites' own list has it).
constexpr std::string_view kSizeSuffixes[] = {
    ")",
    "'",
    "\"",
    "_60x60.jpg",
    "_230x230.jpg",
    "_180x180.jpg",
    "_310x310.jpg",
    "_130x130.jpg",
    "_240x240.jpg",
    "_270x270.jpg",
    "_50x50.jpg",
    "_40x40q90.jpg",
    "_150x150.jpg",
    "_60x60q90.jpg",
    "_30x30q90.jpg",
    "_30x30.jpg",
    "_40x40.jpg",
    "_120x120.jpg",
    "_310x310.jpg",
    "_64x64.jpg",
    "_400x400.jpg",
    "64x64.",
    "32x32.",
    "310x310.",
    ".80x80",
    ".400x400",
    "summ.",
    "_.webp",
};
static_assert(std::size(kSizeSuffixes) == 28);

// The listed suffixes first; a size suffix the list does not know, behind
// the picture's own extension, after them.
std::string FullSizeAddress(std::string address) {
  return text::FullSizePicture(DeleteEach(std::move(address), kSizeSuffixes));
}

// The record file is two lines, the title's and the address's: a title the
// page wraps over several lines is kept to one.
std::string OnOneLine(std::string_view text) {
  return ReplaceAll(ReplaceAll(ReplaceAll(text, "\r\n", " "), "\r", " "), "\n", " ");
}

void SaveRecordFile(ItemRun& run) {
  run.Save(run.ItemFolder + "淘图记录.txt"_gbk,
           OnOneLine(run.ItemTitle) + "\r\n" + OnOneLine(run.ItemAddress));
}

// The file's extension for an item's own picture or video: the first the
// address holds, ".jpg" when it holds none.
std::string_view DataFileExtension(const std::string& address) {
  for (std::string_view extension : {".jpg", ".png", ".gif", ".webp", ".mp4"}) {
    if (Contains(address, extension)) return extension;
  }
  return ".jpg";
}

// The pictures (and the video) of an item read from its data, and nothing
// else the page shows.
void TakeDataPictures(ItemRun& run, const std::string& mainPictureFolder) {
  int fileNumber = 1;
  for (const std::string& address : itemdata::MainPicturesOf(*run.Item)) {
    if (run.Stopped()) return;
    if (run.TakePicture(address, mainPictureFolder,
                        Decimal(fileNumber) + std::string(DataFileExtension(address))))
      fileNumber += 1;
  }
}

}  // namespace

void MainPicturesStep(ItemRun& run) {
  run.SetStatus("正在下载主图与属性图……"_gbk);
  const std::string mainPictureFolder = run.StepFolder("主图及属性图\\"_gbk);
  if (!run.ItemFolderName.empty()) SaveRecordFile(run);
  run.window.SetProgress(10);
  if (run.Item) return TakeDataPictures(run, mainPictureFolder);
  int fileNumber = 1;

  for (const std::string& link : PictureLinks(std::move(run.PageLinks), run.PageText)) {
    if (run.Stopped()) return;
    const std::string address = FullSizeAddress(platform::AddressAsFetched(link));
    // Three tests, each on its own: an address with both ".jpg" and ".png"
    // is taken twice.
    for (const char* extension : {".jpg", ".png", ".gif"}) {
      if (!Contains(address, extension)) continue;
      if (run.TakePicture(address, mainPictureFolder, Decimal(fileNumber) + extension)) fileNumber += 1;
    }
  }
}

}  // namespace taotu::item
