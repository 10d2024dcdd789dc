#pragma once
// The options of the main window and the rules that tie them together. The
// rules run only for a user's click, after the click changed the state; a
// change made by a rule never runs another rule.
#include <array>
#include <string>
#include <vector>

#include "record/options.h"

namespace taotu::record {

// The state of every option, by the option; a new one holds the start states.
class OptionStates {
 public:
  OptionStates();

  bool IsOn(Option option) const { return on_[IndexOf(option)]; }
  // The state itself, for a window that mirrors its controls here.
  bool& At(Option option) { return on_[IndexOf(option)]; }

  bool packageKindEnabled = FactsOf(Option::ExportCsv).startsOn;  // 单选框1 and 单选框2 are enabled

 private:
  std::array<bool, kOptionCount> on_{};
};

// The user clicks `option` so that it reads `on`. A check box that already
// reads `on` is not clicked; a radio button is selected (and the other one
// deselected) when `on`.
void Click(OptionStates& states, Option option, bool on);

// The command-line flags that, each applied as a click to the start states
// in their order, give `states` (as far as flags reach them).
std::vector<std::string> FlagsFor(const OptionStates& states);
// The states that `flags` give so; flags it does not know are passed over.
OptionStates StatesFromFlags(const std::vector<std::string>& flags);

}  // namespace taotu::record
