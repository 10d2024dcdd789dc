#include "text/replace_in_turn.h"

#include <algorithm>
#include <bitset>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "text/gbk_text.h"

namespace taotu::text {
namespace {

// True when stepping over `piece`'s characters ends at its end with no lead
// byte left alone: put into a text, it keeps the characters after it as they
// were, and matched at a character start it ends at one.
bool WholeCharacters(std::string_view piece) {
  std::size_t i = 0;
  while (i < piece.size()) {
    if (static_cast<unsigned char>(piece[i]) >= 0x80 && i + 1 == piece.size()) return false;
    i += CharacterBytes(piece, i);
  }
  return true;
}

// Strings sorted so that the one a text starts with is found by one binary
// search; only without a string that starts another.
class SortedPieces {
 public:
  // False when one string starts another (equal ones included).
  bool Set(std::vector<std::string_view> pieces) {
    std::sort(pieces.begin(), pieces.end());
    for (std::size_t i = 1; i < pieces.size(); ++i) {
      if (pieces[i].starts_with(pieces[i - 1])) return false;
    }
    pieces_ = std::move(pieces);
    for (std::string_view piece : pieces_) {
      firstBytes_.set(static_cast<unsigned char>(piece[0]));
    }
    return true;
  }
  // The string `rest` starts with, if any. The largest string not after
  // `rest` is the only one that can be: one between it and `rest` would
  // start with it.
  const std::string_view* StartOf(std::string_view rest) const {
    if (rest.empty() || !firstBytes_.test(static_cast<unsigned char>(rest[0]))) return nullptr;
    auto at = std::upper_bound(pieces_.begin(), pieces_.end(), rest);
    if (at == pieces_.begin()) return nullptr;
    --at;
    return rest.starts_with(*at) ? &*at : nullptr;
  }
  // True when some string starts with `rest`, or `rest` starts with one.
  bool Touches(std::string_view rest) const {
    const auto at = std::lower_bound(pieces_.begin(), pieces_.end(), rest);
    return (at != pieces_.end() && at->starts_with(rest)) || StartOf(rest) != nullptr;
  }

 private:
  std::vector<std::string_view> pieces_;
  std::bitset<256> firstBytes_;
};

// True when some piece of `pieces` starts within `text` at byte 1 or later,
// inside or running past its end: a suffix of `text` starts a piece, or a
// piece lies in it. With `fromStart`, also at byte 0.
bool Reaches(const SortedPieces& pieces, std::string_view text, bool fromStart) {
  for (std::size_t i = fromStart ? 0 : 1; i < text.size(); ++i) {
    if (pieces.Touches(text.substr(i))) return true;
  }
  return false;
}

std::string InTurn(std::string_view text, std::span<const Replacement> replacements) {
  std::string out(text);
  for (const Replacement& r : replacements) out = ReplaceAll(out, r.from, r.to);
  return out;
}

}  // namespace

std::string ReplaceInTurn(std::string_view text, std::span<const Replacement> replacements) {
  // An empty `from` replaces nothing; a `from` met again finds nothing left
  // but what a `to` holds, which is checked below for all of them.
  std::vector<const Replacement*> used;
  std::unordered_set<std::string_view> seen;
  std::vector<std::string_view> froms, tos;
  for (const Replacement& r : replacements) {
    if (!WholeCharacters(r.from) || !WholeCharacters(r.to)) return InTurn(text, replacements);
    if (r.from.empty() || !seen.insert(r.from).second) continue;
    // A deletion joins the text on both sides of it, which may then match.
    if (r.to.empty()) return InTurn(text, replacements);
    used.push_back(&r);
    froms.push_back(r.from);
    tos.push_back(r.to);
  }
  if (used.empty()) return std::string(text);
  // No `from` overlaps another `from` (nor itself), lies in a `to` or runs
  // into one, and no `to` lies in a `from` or runs into its end: then every
  // match any of the replacements in turn makes is a match in the text as
  // it came, none of them overlap, and each is made by the first `from`.
  SortedPieces fromPieces, toPieces;
  if (!fromPieces.Set(froms)) return InTurn(text, replacements);
  std::vector<std::string_view> distinctTos = tos;
  std::sort(distinctTos.begin(), distinctTos.end());
  distinctTos.erase(std::unique(distinctTos.begin(), distinctTos.end()), distinctTos.end());
  if (!toPieces.Set(distinctTos)) return InTurn(text, replacements);
  for (std::string_view from : froms) {
    if (Reaches(fromPieces, from, false) || Reaches(toPieces, from, false)) return InTurn(text, replacements);
  }
  for (std::string_view to : distinctTos) {
    if (Reaches(fromPieces, to, true)) return InTurn(text, replacements);
  }

  std::unordered_map<std::string_view, std::string_view> toOf;
  for (const Replacement* r : used) toOf.emplace(r->from, r->to);
  std::string out;
  out.reserve(text.size());
  std::size_t kept = 0;  // text before this is in `out`
  for (std::size_t i = 0; i < text.size();) {
    if (const std::string_view* from = fromPieces.StartOf(text.substr(i))) {
      out.append(text.substr(kept, i - kept)).append(toOf.at(*from));
      i += from->size();
      kept = i;
    } else {
      i += CharacterBytes(text, i);
    }
  }
  out.append(text.substr(kept));
  return out;
}

}  // namespace taotu::text
