#include "app/window_controls.h"

#include <QLabel>
#include <QPushButton>

namespace taotu::app {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QSize least) {
  auto* button = Named(new QPushButton(text, parent), name);
  // An explicit least size overrides the style's: it must hold both.
  button->setMinimumSize(least.expandedTo(button->sizeHint()));
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = Named(new QLabel(text, parent), name);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

void FixWrappedWidth(QLabel* label, int width) {
  label->setFixedWidth(width);
  label->setMinimumHeight(label->heightForWidth(width));
  QSizePolicy policy = label->sizePolicy();
  policy.setHeightForWidth(false);
  label->setSizePolicy(policy);
}

}  // namespace taotu::app
