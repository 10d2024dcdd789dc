#include "itemdata/read_item.h"

#include "itemdata/embedded_data.h"
#include "itemdata/item_readers.h"
#include "itemdata/page_description.h"

namespace taotu::itemdata {

namespace {

// Where each form keeps its data: the variable, and a member its object has.
struct DataPlace {
  std::string_view variable;
  std::string_view member;
  std::optional<ItemValue> (*read)(const Json& data);
};

std::optional<ItemValue> FromAppContext(const Json& context) {
  const Json* res = At(context, {"loaderData", "home", "data", "res"});
  if (res == nullptr) res = FindMember(context, "res");
  return res != nullptr ? TaobaoItem(*res) : std::nullopt;
}

constexpr std::string_view kAppContext = "__ICE_APP_CONTEXT__";

const DataPlace kDataPlaces[] = {
    {kAppContext, "loaderData", FromAppContext},
    {"window.context", "result", OfferItem},
    {"__INIT_DATA", "data", OfferItem},
};

// The item data call's answer, saved: {"api":..., "data":{...}} or its
// JSONP, or the data object itself.
std::optional<ItemValue> FromAnswer(const Json& answer) {
  if (const Json* data = At(answer, {"data"}); data != nullptr && At(*data, {"item"}) != nullptr)
    return TaobaoItem(*data);
  return TaobaoItem(answer);
}

// The item of the page's data where it keeps it.
ItemReading ReadPlace(std::string_view page, PageCoding coding, const DataPlace& place) {
  ItemReading reading;
  const EmbeddedData data = EmbeddedObject(page, coding, place.variable, place.member);
  if (data.found == DataFound::Read) reading.item = place.read(data.value);
  reading.malformed = data.found != DataFound::None && !reading.item;
  return reading;
}

// A Taobao page's item alone, the object "res" of its data: most of the
// data is other things (the page's texts in every language), and is read
// only where the item cannot be had so.
std::optional<ItemValue> AppContextItem(std::string_view page, PageCoding coding) {
  const EmbeddedData res = EmbeddedMember(page, coding, kAppContext, "\"res\":");
  return res.found == DataFound::Read ? TaobaoItem(res.value) : std::nullopt;
}

}  // namespace

ItemReading ReadItemData(std::string_view page, PageCoding coding) {
  ItemReading reading;
  reading.item = AppContextItem(page, coding);
  for (const DataPlace& place : kDataPlaces) {
    if (reading.item) break;
    reading = ReadPlace(page, coding, place);
    if (reading.item || reading.malformed) break;
  }
  if (!reading.item && !reading.malformed) {
    const EmbeddedData answer = AnswerObject(page, coding);
    if (answer.found == DataFound::Read) reading.item = FromAnswer(answer.value);
  }
  if (reading.item && reading.item->description.document.empty()) {
    reading.item->description = RenderedDescription(page, coding);
  }
  return reading;
}

}  // namespace taotu::itemdata
