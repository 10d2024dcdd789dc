#include "platform/bounded_json.h"

namespace taotu::platform {

bool NestsWithin(std::string_view text, int depthBound) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '"':
        for (++i; i < text.size() && text[i] != '"'; ++i) {
          if (text[i] == '\\') ++i;
        }
        break;
      case '{':
      case '[':
        if (++depth > depthBound) return false;
        break;
      case '}':
      case ']': --depth; break;
      default: break;
    }
  }
  return true;
}

BoundedJson ParseBoundedJson(std::string_view text, const JsonBounds& bounds,
                             const nlohmann::json::parser_callback_t& keep) {
  if (text.size() > bounds.bytes) return {std::nullopt, JsonRefusal::TooLarge};
  if (!NestsWithin(text, bounds.depth)) return {std::nullopt, JsonRefusal::TooDeep};
  nlohmann::json value = nlohmann::json::parse(text, keep, /*allow_exceptions=*/false);
  if (value.is_discarded()) return {std::nullopt, JsonRefusal::NotJson};
  return {std::move(value), JsonRefusal::None};
}

std::string JsonRefusalWords(JsonRefusal refusal, const JsonBounds& bounds) {
  switch (refusal) {
    case JsonRefusal::None: return {};
    case JsonRefusal::NotJson: return "不是 JSON";
    case JsonRefusal::TooLarge: return "超过 " + std::to_string(bounds.bytes) + " 字节";
    case JsonRefusal::TooDeep: return "嵌套超过 " + std::to_string(bounds.depth) + " 层";
  }
  return {};
}

std::size_t JsonValueLength(std::string_view text, bool gbk, int depthBound) {
  if (text.empty() || (text[0] != '{' && text[0] != '[')) return 0;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '"':
        for (++i; i < text.size() && text[i] != '"'; ++i) {
          if (text[i] == '\\' || (gbk && static_cast<unsigned char>(text[i]) >= 0x80)) ++i;
        }
        if (i >= text.size()) return 0;
        break;
      case '{':
      case '[':
        if (++depth > depthBound) return 0;
        break;
      case '}':
      case ']':
        if (--depth == 0) return i + 1;
        break;
      default: break;
    }
  }
  return 0;
}

}  // namespace taotu::platform
