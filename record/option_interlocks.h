#pragma once
// The options of the main window and the rules that tie them together. The
// rules run only for a user's click, after the click changed the state; a
// change made by a rule never runs another rule.
#include <string>
#include <vector>

#include "record/options.h"

namespace taotu::record {

struct OptionStates {
  bool downloadMain = FactsOf(Option::DownloadMain).startsOn;
  bool downloadDetail = FactsOf(Option::DownloadDetail).startsOn;
  bool downloadOther = FactsOf(Option::DownloadOther).startsOn;
  bool folderPerItem = FactsOf(Option::FolderPerItem).startsOn;
  bool titleInFolder = FactsOf(Option::TitleInFolder).startsOn;
  bool exportCsv = FactsOf(Option::ExportCsv).startsOn;
  bool independentCsv = FactsOf(Option::IndependentCsv).startsOn;
  bool compositeCsv = FactsOf(Option::CompositeCsv).startsOn;
  bool removeHyperlinks = FactsOf(Option::RemoveHyperlinks).startsOn;
  bool packageKindEnabled = FactsOf(Option::ExportCsv).startsOn;  // 单选框1 and 单选框2 are enabled

  bool IsOn(Option option) const;
  // The state itself, for a window that mirrors its controls here.
  bool& At(Option option);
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
