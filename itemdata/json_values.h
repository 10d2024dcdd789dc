#pragma once
// Reading the values an item's data holds, whatever shape a page gave them:
// a missing member, a number written where a text was expected, or an
// object where a list was expected gives nothing, never an exception.
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace taotu::itemdata {

using Json = nlohmann::json;

// The value at a path of members ({"componentsVO", "priceVO", "price"});
// nullptr when one of them is missing.
const Json* At(const Json& value, std::initializer_list<std::string_view> path);

// A text or a number as GBK text ("149.00", "520001"); "" for anything else.
std::string TextOf(const Json* value);
std::string TextAt(const Json& value, std::initializer_list<std::string_view> path);

// The list at a path; an empty list when there is none.
const Json& ListAt(const Json& value, std::initializer_list<std::string_view> path);

// The first member named `key` met in a walk of the value, members before
// the members of members; nullptr when there is none.
const Json* FindMember(const Json& value, std::string_view key);

}  // namespace taotu::itemdata
