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

constexpr DataPlace kDataPlaces[] = {
    {"__ICE_APP_CONTEXT__", "loaderData", FromAppContext},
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

}  // namespace

ItemReading ReadItemData(std::string_view page) {
  ItemReading reading;
  for (const DataPlace& place : kDataPlaces) {
    const EmbeddedData data = EmbeddedObject(page, place.variable, place.member);
    if (data.found == DataFound::None) continue;
    if (data.found == DataFound::Read) reading.item = place.read(data.value);
    if (!reading.item) reading.malformed = true;
    break;
  }
  if (!reading.item && !reading.malformed) {
    const EmbeddedData answer = AnswerObject(page);
    if (answer.found == DataFound::Read) reading.item = FromAnswer(answer.value);
  }
  if (reading.item && reading.item->description.document.empty()) {
    reading.item->description = RenderedDescription(page);
  }
  return reading;
}

}  // namespace taotu::itemdata
