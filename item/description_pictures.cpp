// 下载细节图: the item's description, loaded from the address the page
// names, its pictures into "宝贝描述\", and "详情.html" with local links.
#include "item/page_addresses.h"
#include "item/saved_page.h"
#include "item/steps.h"
#include "itemdata/page_description.h"
#include "platform/codepage.h"
#include "platform/file_link.h"
#include "platform/http.h"
#include "text/gbk_literal.h"
#include "text/gbk_text.h"
#include "text/replace_in_turn.h"

namespace taotu::item {

using namespace text;

namespace {

// The script wrapper the description arrives in.
std::string StripScriptWrapper(std::string_view description) {
  std::string text = DeleteAll(description, "var desc='");
  text = DeleteAll(text, "';");
  return ReplaceAll(text, "</p>\\", "</p>");
}

// "A0".."Z9" (sources 1 and 2) or "A1".."A10", "B1".. (source 3), then the
// extension. Past "Z" the letter becomes "Z" + the group number + "_", so
// names stay distinct and never hold a separator.
std::string NumberedName(int source, int descPictureCount, int fileNumber, const std::string& extension) {
  const int group = (descPictureCount + 9) / 10;
  const std::string letter =
      group <= 26 ? std::string(1, static_cast<char>('A' + group - 1)) : "Z" + Decimal(group) + "_";
  const int number =
      source == 3 ? (fileNumber % 10 == 0 ? 10 : fileNumber % 10) : (descPictureCount - 1) % 10;
  return letter + Decimal(number) + extension;
}

std::string LocalLink(ItemRun& run, const std::string& path) {
  return platform::FileLinkOf(run.context.services.files.NativePath(path));
}

// A description picture taken: where the page names it, and its local copy.
struct LocalCopy {
  std::string picture, link;
  transfer::Download download;
};

// Takes the description's pictures in order; with a folder per item, the
// local copies the detail page will link to.
std::vector<LocalCopy> TakePictures(ItemRun& run, int source, const std::vector<std::string>& links,
                                    const std::string& descFolder) {
  std::vector<LocalCopy> localCopies;
  int fileNumber = 1;
  int descPictureCount = 0;
  for (const std::string& link : links) {
    if (run.Stopped()) break;
    // As the description has it, and as it is fetched.
    const std::string inPage(
        platform::AddressAsWritten(DeleteAll(DeleteAll(DeleteAll(link, ")"), "'"), "\"")));
    const std::string picture = platform::AddressAsFetched(inPage);
    if (!NamesPicture(picture)) continue;
    const std::string extension = PictureExtension(picture);
    descPictureCount += 1;
    const std::string name = NumberedName(source, descPictureCount, fileNumber, extension);
    std::optional<transfer::Download> download = run.TakePicture(picture, descFolder, name);
    if (!download) continue;
    if (!run.ItemFolderName.empty()) {
      localCopies.push_back({inPage, LocalLink(run, descFolder + name), std::move(*download)});
    }
    fileNumber += 1;
  }
  return localCopies;
}

// The description's pictures taken (as `number` names them) and, once they
// have come, the detail page: each picture that came links to its local
// copy, one that failed keeps its web address (a local link to a file that
// is not there would lose it). With `fromSavedPage` the detail page an
// earlier source saved is added to instead.
void TakeDescription(ItemRun& run, int number, const std::string& description,
                     const std::vector<std::string>& links, bool fromSavedPage,
                     const std::string& descFolder) {
  run.DescriptionFound = true;
  run.window.SetScratchText(description);
  if (number == 3) run.window.SetProgress(60);
  std::vector<LocalCopy> localCopies = TakePictures(run, number, links, descFolder);
  if (run.Stopped()) return;

  const bool ownFolder = !run.ItemFolderName.empty();
  run.Later([description = run.Description, savedPage = descFolder + "详情.html"_gbk, ownFolder,
             fromSavedPage = ownFolder && fromSavedPage, page = description,
             copies = std::move(localCopies)](job::LaterContext& later) mutable {
    if (ownFolder) {
      if (fromSavedPage && later.entry.AwaitPresent(savedPage)) {
        page = UpToZero(later.services.files.ReadFile(savedPage).value_or(""));
      }
      std::vector<Replacement> replacements;
      for (const LocalCopy& copy : copies) {
        if (later.entry.AwaitDownload(copy.download)) replacements.push_back({copy.picture, copy.link});
      }
      page = ReplaceInTurn(page, replacements);
      later.entry.Save(savedPage, page);
      later.window.SetScratchText(page);
    }
    *description = std::move(page);
  });
}

// True when the source named an address.
bool RunSource(ItemRun& run, const DescSource& source, const std::string& descFolder) {
  const auto address = DescriptionAddress(run.PageText, source);
  if (!address) return false;
  // A description that failed to arrive leaves the saved page as it was.
  const std::optional<std::string> fetched = run.TryFetchText(*address);
  if (!fetched) return true;
  const std::string& description = *fetched;
  const std::vector<std::string> links = PictureLinks(HttpLinks(description), description);
  run.window.SetScratchText(description);
  TakeDescription(run, source.number, StripScriptWrapper(description), links, source.number != 1, descFolder);
  return true;
}

// The description of an item read from its data: the one the page holds,
// or its own document, fetched. False when it names neither (or the
// document did not come): the page's markup may still name one.
bool TakeDataDescription(ItemRun& run, const std::string& descFolder) {
  itemdata::ItemDescription description = run.Item->description;
  if (!description.document.empty()) {
    const std::optional<std::string> fetched = run.TryFetchText(description.document);
    if (!fetched) return false;
    description = itemdata::DescriptionOfMarkup(itemdata::DocumentMarkup(SavedPageInGbk(*fetched)));
  } else if (description.html.empty()) {
    return false;
  }
  // Named as a description address's pictures are: A0, A1, ...
  TakeDescription(run, 2, description.html, description.pictures, false, descFolder);
  return true;
}

}  // namespace

void DescriptionStep(ItemRun& run) {
  run.window.SetProgress(20);
  run.SetStatus("正在下载宝贝描述中……"_gbk);
  const std::string descFolder = run.StepFolder("宝贝描述\\"_gbk);
  if (run.Item && TakeDataDescription(run, descFolder)) return;
  bool named = false;
  for (const DescSource& source : DescSources()) {
    if (run.Stopped()) return;
    named = RunSource(run, source, descFolder) || named;
    if (source.number == 1) run.window.SetProgress(25);
    if (source.number == 2) run.window.SetProgress(50);
  }
  if (!named) RunSource(run, OlderDescSource(), descFolder);
}

}  // namespace taotu::item
