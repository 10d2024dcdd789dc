// 下载其他图: the pictures that the page's style sheets name with an
// absolute address, into "其他图片\".
#include <algorithm>

#include "item/page_addresses.h"
#include "item/steps.h"
#include "platform/http.h"
#include "platform/regex.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"

namespace taotu::item {

using namespace text;

namespace {

// Every "http://...)" of a style sheet, as in url(http://...); a sheet that
// names no picture so may name them scheme-relative, url(//...).
std::vector<std::string> StyleSheetLinks(const std::string& sheet) {
  static const platform::Regex links("http:\\/\\/(.*?)\\)");
  std::vector<std::string> found = links.FindAll(sheet);
  if (std::any_of(found.begin(), found.end(), [](const std::string& link) { return NamesPicture(link); })) {
    return found;
  }
  std::vector<std::string> relative = SchemeRelativeLinks(sheet);
  if (relative.empty()) return found;
  for (std::string& link : relative) link = platform::AddressAsFetched(link);
  return relative;
}

void TakeStyleSheet(ItemRun& run, const std::string& sheetAddress, const std::string& otherPictureFolder) {
  run.window.AppendCssLog(sheetAddress + "\r\n\r\n");
  const std::vector<std::string> links = StyleSheetLinks(run.FetchText(sheetAddress));
  int fileNumber = 1;
  for (const std::string& link : links) {
    if (run.Stopped()) return;
    if (!NamesPicture(link)) continue;
    const std::string extension = PictureExtension(link);
    const std::string picture = DeleteAll(DeleteAll(DeleteAll(link, ")"), "'"), "\"");
    if (run.TakePicture(picture, otherPictureFolder, Decimal(fileNumber) + extension)) fileNumber += 1;
  }
}

}  // namespace

void StyleSheetPicturesStep(ItemRun& run) {
  run.window.SetProgress(90);
  // The page as it came (the entry's one fetch of it): style-sheet
  // addresses keep their brackets.
  const std::optional<std::string>& page = run.PageAsItCame();
  const std::vector<std::string> pageLinks = page ? StyleSheetPageLinks(*page) : std::vector<std::string>();
  int position = 0;
  std::string otherPictureFolder;
  std::string madeIn;  // the item folder the folders were last made in
  for (const std::string& link : pageLinks) {
    if (run.Stopped()) return;
    position += 1;
    const std::string candidate = StyleSheetCandidate(link);
    const bool styleSheet = Contains(candidate, ".css");
    // The folders again for every link, with the save location read afresh
    // (in place: a page may have hundreds of thousands of links). They are
    // made on the disk before each style sheet and wherever the save
    // location moved: making them is several calls to the disk, and a page
    // of 200,000 links spent most of its time so.
    run.WorkOutItemFolder(run.SaveFolder());
    if (styleSheet || run.ItemFolder != madeIn) {
      run.PutStepFolder(otherPictureFolder, "其他图片\\"_gbk);
      madeIn = run.ItemFolder;
    }
    if (!styleSheet) continue;
    run.window.SetProgress(std::min(100, run.window.Progress() + position));
    TakeStyleSheet(run, candidate, otherPictureFolder);
  }
}

}  // namespace taotu::item
