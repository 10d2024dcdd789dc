#include "record/entry_facts.h"

#include <algorithm>
#include <charconv>

#include "text/gbk_text.h"
#include "transfer/picture_signature.h"

namespace taotu::record {

using namespace text;

namespace {

// The folders an item's pictures go to, as their names are written in UTF-8.
constexpr std::string_view kMainFolder = "/主图及属性图/";
constexpr std::string_view kDescriptionFolder = "/宝贝描述/";
constexpr std::string_view kOtherFolder = "/其他图片/";
constexpr std::string_view kDetailPage = "详情.html";

// A picture the transfers checked as one; the package's .tbi copies stand
// beside the pictures they copy.
bool IsShownPicture(std::string_view path) {
  return transfer::IsPictureName(path) && !EndsWith(path, ".tbi");
}

// One fact a line: a key, a tab, the value with its own line breaks and tabs
// turned into blanks.
void Put(std::string& text, std::string_view key, std::string_view value) {
  text += key;
  text += '\t';
  const std::size_t at = text.size();
  text += value;
  std::replace_if(
      text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
      [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
  text += '\n';
}

int NumberOf(std::string_view value) {
  int n = 0;
  std::from_chars(value.data(), value.data() + value.size(), n);
  return n;
}

}  // namespace

void EntryFacts::AddFile(std::string_view relativePath) {
  const std::string path = "/" + std::string(relativePath);
  // Which entry writes the composite package first depends on timing: the
  // packages count for no entry, so that the counts are the same in every
  // run of the job.
  if (EndsWith(path, ".csv")) return;
  ++files;
  if (EndsWith(path, std::string("/") + std::string(kDetailPage)) && Contains(path, kDescriptionFolder)) {
    detailPage = relativePath;
    return;
  }
  if (!IsShownPicture(path)) return;
  std::vector<std::string>* group = &pictures;
  if (Contains(path, kMainFolder)) group = &mainPictures;
  if (Contains(path, kDescriptionFolder)) group = &descriptionPictures;
  if (Contains(path, kOtherFolder)) group = &otherPictures;
  group->emplace_back(relativePath);
}

std::string FactsText(const EntryFacts& facts) {
  // Room for every line at once: an entry may hold thousands of pictures or failures.
  std::size_t size = 256 + facts.title.size() + facts.itemId.size() + facts.folder.size() +
                     facts.detailPage.size() + facts.rowTitle.size() + facts.rowPrice.size();
  for (const auto* lines : {&facts.mainPictures, &facts.descriptionPictures, &facts.otherPictures,
                            &facts.pictures, &facts.failures}) {
    for (const std::string& line : *lines) size += line.size() + 16;
  }
  std::string text;
  text.reserve(size);
  if (!facts.title.empty()) Put(text, "title", facts.title);
  if (!facts.itemId.empty()) Put(text, "id", facts.itemId);
  if (!facts.folder.empty()) Put(text, "folder", facts.folder);
  if (!facts.detailPage.empty()) Put(text, "detail", facts.detailPage);
  for (const std::string& path : facts.mainPictures) Put(text, "main", path);
  for (const std::string& path : facts.descriptionPictures) Put(text, "description", path);
  for (const std::string& path : facts.otherPictures) Put(text, "other", path);
  for (const std::string& path : facts.pictures) Put(text, "picture", path);
  Put(text, "files", Decimal(facts.files));
  if (facts.hasRow) {
    Put(text, "row-title", facts.rowTitle);
    Put(text, "row-price", facts.rowPrice);
    Put(text, "row-pictures", Decimal(facts.rowPictures));
  }
  for (const std::string& failure : facts.failures) Put(text, "failure", failure);
  if (facts.wall) Put(text, "wall", "1");
  return text;
}

EntryFacts FactsFromText(std::string_view text) {
  EntryFacts facts;
  for (const std::string& line : Split(text, "\n")) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string_view key = std::string_view(line).substr(0, tab);
    std::string value = line.substr(tab + 1);
    if (key == "title") facts.title = std::move(value);
    if (key == "id") facts.itemId = std::move(value);
    if (key == "folder") facts.folder = std::move(value);
    if (key == "detail") facts.detailPage = std::move(value);
    if (key == "main") facts.mainPictures.push_back(std::move(value));
    if (key == "description") facts.descriptionPictures.push_back(std::move(value));
    if (key == "other") facts.otherPictures.push_back(std::move(value));
    if (key == "picture") facts.pictures.push_back(std::move(value));
    if (key == "files") facts.files = NumberOf(value);
    if (key == "row-title") facts.rowTitle = std::move(value), facts.hasRow = true;
    if (key == "row-price") facts.rowPrice = std::move(value), facts.hasRow = true;
    if (key == "row-pictures") facts.rowPictures = NumberOf(value), facts.hasRow = true;
    if (key == "failure") facts.failures.push_back(std::move(value));
    if (key == "wall") facts.wall = true;
  }
  return facts;
}

}  // namespace taotu::record
