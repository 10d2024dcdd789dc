#include "itemdata/embedded_data.h"

#include <algorithm>
#include <optional>

#include "platform/bounded_json.h"
#include "platform/codepage.h"
#include "platform/http.h"

namespace taotu::itemdata {

namespace {

// The objects tried may nest, so a byte may be read once for each object
// around it; the reading of one script stops at this many times its size.
constexpr std::size_t kReadsPerByte = 4;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// True when the "{" at `at` opens a JSON object: a quote or "}" comes next.
bool OpensObject(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i < text.size() && (text[i] == '"' || text[i] == '}');
}

// The data of a page is part of the page, and no page is larger than a
// download's body may be.
const platform::JsonBounds kPageDataBounds{platform::HttpLimits{}.maxBodyBytes};

// The JSON text of one object, read.
std::optional<nlohmann::json> Parse(std::string_view object, PageCoding coding) {
  return coding == PageCoding::Utf8
             ? platform::ParseBoundedJson(object, kPageDataBounds).value
             : platform::ParseBoundedJson(platform::GbkToUtf8(object), kPageDataBounds).value;
}

// The objects of `script` in turn, from its start, the first that parses
// and holds `key`. A candidate that parses without the key is stepped over
// whole: what it holds is not the data either. Malformed only where the
// script names the key ("\"loaderData\"") but no object holding it can be
// read: a script that merely shares the variable's name holds no data.
EmbeddedData FirstObjectWith(std::string_view script, PageCoding coding, std::string_view key) {
  const bool gbk = coding == PageCoding::Gbk;
  const std::string quotedKey = "\"" + std::string(key) + "\"";
  if (script.find(quotedKey) == std::string_view::npos) return {};
  EmbeddedData data;
  const std::size_t budget = kReadsPerByte * script.size();
  std::size_t read = 0;
  for (std::size_t at = 0; at < script.size() && read <= budget;) {
    const unsigned char byte = static_cast<unsigned char>(script[at]);
    if (gbk && byte >= 0x80) {  // a GBK character, whose second byte may be "{"
      at += 2;
      continue;
    }
    if (byte != '{' || !OpensObject(script, at)) {
      ++at;
      continue;
    }
    const std::size_t length = platform::JsonValueLength(script.substr(at), gbk);
    read += length;
    if (length == 0) {
      // An object that does not end within its script was cut short.
      if (script.find(quotedKey, at) != std::string_view::npos) data.found = DataFound::Malformed;
      return data;
    }
    std::optional<nlohmann::json> value = Parse(script.substr(at, length), coding);
    if (value && value->is_object() && value->contains(key)) {
      data.found = DataFound::Read;
      data.value = std::move(*value);
      return data;
    }
    // Data that is not JSON may still hold the JSON sought.
    if (!value && script.substr(at, length).find(quotedKey) != std::string_view::npos)
      data.found = DataFound::Malformed;
    at += value ? length : 1;
  }
  // The key named, and no object that holds it read.
  if (data.found == DataFound::None) data.found = DataFound::Malformed;
  return data;
}

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Where the variable's name stands whole, not as the start of a longer one.
std::size_t FindVariable(std::string_view page, std::string_view variable) {
  for (std::size_t at = page.find(variable); at != std::string_view::npos; at = page.find(variable, at + 1)) {
    const std::size_t end = at + variable.size();
    if (end == page.size() || !IsNameCharacter(page[end])) return at;
  }
  return std::string_view::npos;
}

// The object that begins at `at` (after blanks), read; None when no object
// begins there.
EmbeddedData ObjectAt(std::string_view text, std::size_t at, PageCoding coding) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  if (at >= text.size() || text[at] != '{') return {};
  const std::size_t length = platform::JsonValueLength(text.substr(at), coding == PageCoding::Gbk);
  if (length == 0) return {DataFound::Malformed, {}};
  std::optional<nlohmann::json> value = Parse(text.substr(at, length), coding);
  if (!value || !value->is_object()) return {DataFound::Malformed, {}};
  return {DataFound::Read, std::move(*value)};
}

// The script that assigns `variable`: from after its name to its end.
std::string_view ScriptOf(std::string_view page, std::string_view variable) {
  const std::size_t at = FindVariable(page, variable);
  if (at == std::string_view::npos) return {};
  const std::size_t from = at + variable.size();
  const std::size_t end = std::min(page.find("</script>", from), page.size());
  return page.substr(from, end - from);
}

}  // namespace

EmbeddedData EmbeddedObject(std::string_view page, PageCoding coding, std::string_view variable,
                            std::string_view key) {
  return FirstObjectWith(ScriptOf(page, variable), coding, key);
}

EmbeddedData EmbeddedMember(std::string_view page, PageCoding coding, std::string_view variable,
                            std::string_view member) {
  const std::string_view script = ScriptOf(page, variable);
  std::size_t at = script.find(member);
  if (at == std::string_view::npos) return {};
  at += member.size();
  return ObjectAt(script, at, coding);
}

EmbeddedData AnswerObject(std::string_view text, PageCoding coding) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  if (at < text.size() && text[at] != '{') {
    // "mtopjsonp3(": a callback's name, then the object.
    std::size_t open = at;
    while (open < text.size() && (IsNameCharacter(text[open]) || text[open] == '.')) ++open;
    if (open == at || open >= text.size() || text[open] != '(') return {};
    at = open + 1;
  }
  return ObjectAt(text, at, coding);
}

}  // namespace taotu::itemdata
