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

std::optional<nlohmann::json> ParseBoundedJson(std::string_view text,
                                               const nlohmann::json::parser_callback_t& keep,
                                               int depthBound) {
  if (!NestsWithin(text, depthBound)) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(text, keep, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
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
