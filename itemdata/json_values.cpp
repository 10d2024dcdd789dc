#include "itemdata/json_values.h"

#include <deque>

#include "platform/codepage.h"

namespace taotu::itemdata {

const Json* At(const Json& value, std::initializer_list<std::string_view> path) {
  const Json* at = &value;
  for (std::string_view key : path) {
    if (!at->is_object()) return nullptr;
    const auto member = at->find(key);
    if (member == at->end()) return nullptr;
    at = &*member;
  }
  return at;
}

std::string TextOf(const Json* value) {
  if (value == nullptr) return {};
  if (value->is_string()) return platform::Utf8ToGbk(value->get_ref<const std::string&>());
  if (value->is_number()) return value->dump();
  return {};
}

std::string TextAt(const Json& value, std::initializer_list<std::string_view> path) {
  return TextOf(At(value, path));
}

const Json& ListAt(const Json& value, std::initializer_list<std::string_view> path) {
  static const Json kEmpty = Json::array();
  const Json* at = At(value, path);
  return at != nullptr && at->is_array() ? *at : kEmpty;
}

const Json* FindMember(const Json& value, std::string_view key) {
  // Breadth first: the data's own member lies nearer the top than a
  // namesake deep in some module's settings.
  std::deque<const Json*> waiting{&value};
  while (!waiting.empty()) {
    const Json* at = waiting.front();
    waiting.pop_front();
    if (at->is_object()) {
      if (const auto member = at->find(key); member != at->end()) return &*member;
      for (const auto& [name, member] : at->items()) {
        if (member.is_structured()) waiting.push_back(&member);
      }
    } else if (at->is_array()) {
      for (const Json& element : *at) {
        if (element.is_structured()) waiting.push_back(&element);
      }
    }
  }
  return nullptr;
}

}  // namespace taotu::itemdata
