// The row of options: a check box or radio button each, as the option table
// names them, and the interlocks among them.
#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QRadioButton>

#include "app/main_window.h"
#include "app/window_controls.h"

namespace taotu::app {
namespace {

using record::Option;

bool IsRadio(Option option) { return record::FactsOf(option).radio; }

}  // namespace

void MainWindow::BuildOptions(QHBoxLayout* row) {
  std::size_t i = 0;
  for (const record::OptionFacts& control : record::kOptionTable) {
    QAbstractButton* button = control.radio ? static_cast<QAbstractButton*>(new QRadioButton(this))
                                            : static_cast<QAbstractButton*>(new QCheckBox(this));
    Named(button, control.controlName);
    button->setText(QString::fromUtf8(control.caption));
    button->setChecked(control.startsOn);
    // clicked, not toggled: a change made by the program runs no rule.
    connect(button, &QAbstractButton::clicked, this,
            [this, option = control.option](bool checked) { OnOptionClicked(option, checked); });
    // Every change, the program's too, reaches the settings the workers read.
    connect(button, &QAbstractButton::toggled, this, [this] { settings_.SetOptions(CurrentOptions()); });
    options_[i++] = {control.option, button};
    row->addWidget(button);
  }
  settings_.SetOptions(CurrentOptions());
}

QAbstractButton* MainWindow::OptionButton(Option option) const {
  for (const auto& [candidate, button] : options_) {
    if (candidate == option) return button;
  }
  return nullptr;
}

record::OptionStates MainWindow::CurrentOptions() const {
  record::OptionStates states;
  for (const auto& [option, button] : options_) states.At(option) = button->isChecked();
  states.packageKindEnabled = OptionButton(Option::IndependentCsv)->isEnabled();
  return states;
}

void MainWindow::ApplyOptions(const record::OptionStates& states) {
  for (auto [option, button] : options_) {
    const bool on = states.IsOn(option);
    // An exclusive radio button is unchecked only by checking its partner.
    if (button->isChecked() != on && (on || !IsRadio(option))) button->setChecked(on);
    if (IsRadio(option)) button->setEnabled(states.packageKindEnabled);
  }
  settings_.SetOptions(CurrentOptions());
}

void MainWindow::OnOptionClicked(Option option, bool checked) {
  record::OptionStates states = CurrentOptions();
  // Click wants the state from before the click; a radio button only ever
  // becomes selected.
  if (!IsRadio(option)) states.At(option) = !checked;
  record::Click(states, option, checked);
  ApplyOptions(states);
}

}  // namespace taotu::app
