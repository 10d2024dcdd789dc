#pragma once
// The JSON object an item page's script puts into a variable
// ("window.__ICE_APP_CONTEXT__ = {...}"), found and cut out by one bounded
// scan of the script that assigns it, then read as JSON.
#include <nlohmann/json.hpp>
#include <string_view>

namespace taotu::itemdata {

enum class DataFound {
  None,       // the page does not assign it
  Malformed,  // it does, but the object is cut short or is not JSON
  Read,
};

struct EmbeddedData {
  DataFound found = DataFound::None;
  nlohmann::json value;  // the object, when Read
};

// The first object in the script after the assignment to `variable`
// ("window.context", not "window.contextPath") whose text is JSON and holds
// the member `key` ("loaderData"). The page is GBK; the object's
// strings come back as UTF-8, as JSON has them. A "{" that a quote does not
// follow is a function's body, not data, and is passed over.
EmbeddedData EmbeddedObject(std::string_view page, std::string_view variable, std::string_view key);

// The object of a text that is data itself, bare or wrapped in a JSONP call
// ("mtopjsonp3({...})"), as an answer of the sites' data calls is saved.
EmbeddedData AnswerObject(std::string_view text);

}  // namespace taotu::itemdata
