/*
 * Keeps the window's option states, the rules that tie them together, and the conversion between
 * states and command-line flags. Click sets one option. For a check box whose state really
 * changed, Click then runs that box's rule once; for the two CSV radio buttons it simply swaps
 * them. FlagsFor replays clicks on a fresh start-state copy to find a flag list that reproduces
 * the given states. StatesFromFlags replays a flag list through the same Click, so both directions
 * pass through the same rules.
 */
#include "record/option_interlocks.h"

namespace taotu::record {
namespace {

// The rule of a check box, run after its click gave it the state `on`.
void RunRule(OptionStates& s, Option clicked, bool on) {
  // Rule effects are written straight through At, not through Click, so they never trigger a
  // further rule. For example, turning FolderPerItem off clears TitleInFolder without running
  // TitleInFolder's case.
  switch (clicked) {
    case Option::TitleInFolder:
      if (on) s.At(Option::FolderPerItem) = true;
      break;
    case Option::FolderPerItem:
      if (!on) {
        s.At(Option::ExportCsv) = false;
        s.packageKindEnabled = false;
        s.At(Option::TitleInFolder) = false;
      }
      break;
    case Option::DownloadDetail:
      if (!on) {
        s.At(Option::ExportCsv) = false;
        s.packageKindEnabled = false;
        s.At(Option::RemoveHyperlinks) = false;
      }
      break;
    // ExportCsv ties the enabled state of the package-kind radio buttons to its own state in both
    // directions. Turning it on also forces DownloadDetail on, because DownloadDetail off clears
    // ExportCsv.
    case Option::ExportCsv:
      if (on) s.At(Option::DownloadDetail) = true;
      s.packageKindEnabled = on;
      break;
    default: break;
  }
}

}  // namespace

// Sets every row's start state; packageKindEnabled takes its start from its member initializer
// instead.
OptionStates::OptionStates() {
  for (const OptionFacts& facts : kOptionTable) At(facts.option) = facts.startsOn;
}

void Click(OptionStates& states, Option option, bool on) {
  if (option == Option::IndependentCsv || option == Option::CompositeCsv) {
    if (!on) return;  // a radio button is never clicked off
    states.At(Option::IndependentCsv) = option == Option::IndependentCsv;
    states.At(Option::CompositeCsv) = option == Option::CompositeCsv;
    return;
  }
  bool& field = states.At(option);
  // A box already at `on` returns before its rule, so such a click never touches other options.
  if (field == on) return;
  field = on;
  RunRule(states, option, on);
}

std::vector<std::string> FlagsFor(const OptionStates& states) {
  std::vector<std::string> flags;
  OptionStates reached;
  // A click may change other options by its rules: a second pass mends what
  // a later click undid.
  for (int pass = 0; pass < 3; ++pass) {
    // Each pass walks the table in order and adds at most one flag per option.
    for (const OptionFacts& facts : kOptionTable) {
      const bool wanted = states.IsOn(facts.option);
      // Options that already match are skipped. An option with no flag whose turnsOn equals the
      // wanted state stays different.
      if (reached.IsOn(facts.option) == wanted) continue;
      for (const OptionFlag& flag : facts.flags) {
        if (!flag.name || flag.turnsOn != wanted) continue;
        // The click goes through the same rules the flags will, so `reached` tracks what replaying
        // the list so far gives. For example, clicking DownloadDetail off also clears ExportCsv in
        // `reached`, so no --no-csv follows.
        Click(reached, facts.option, wanted);
        flags.emplace_back(flag.name);
        break;
      }
    }
  }
  return flags;
}

OptionStates StatesFromFlags(const std::vector<std::string>& flags) {
  OptionStates states;
  for (const std::string& name : flags) {
    for (const OptionFacts& facts : kOptionTable) {
      for (const OptionFlag& flag : facts.flags) {
        // Every row is searched for each name, and a name matching no flag changes nothing.
        if (flag.name && name == flag.name) Click(states, facts.option, flag.turnsOn);
      }
    }
  }
  return states;
}

}  // namespace taotu::record
