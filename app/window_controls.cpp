#include "app/window_controls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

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

namespace {

// Enter, Return and Space on a focus-stop label act as a click on its link.
class LinkKeys final : public QObject {
 public:
  explicit LinkKeys(QLabel* label) : QObject(label), label_(label) { label->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != label_ || event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) return false;
    static const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
    emit label_->linkActivated(link.match(label_->text()).captured(1));
    return true;
  }

 private:
  QLabel* label_;
};

}  // namespace

void MakeFocusStop(QLabel* label, const QString& color) {
  label->setFocusPolicy(Qt::StrongFocus);
  new LinkKeys(label);
  // A see-through label draws no frame of its style sheet; a label paints no
  // background of its own, so the window shows through it all the same.
  label->setAttribute(Qt::WA_TranslucentBackground, false);
  label->setAttribute(Qt::WA_NoSystemBackground, false);
  // The border is there at rest too, so that the focus moves nothing.
  const QString text = color.isEmpty() ? QString() : QStringLiteral("color: %1;").arg(color);
  label->setStyleSheet(QStringLiteral("QLabel { %1 border: 1px solid transparent; border-radius: 2px; }"
                                      "QLabel:focus { border-color: palette(highlight); }")
                           .arg(text));
}

namespace {

void NoHeightForWidth(QLabel* label) {
  QSizePolicy policy = label->sizePolicy();
  policy.setHeightForWidth(false);
  label->setSizePolicy(policy);
}

}  // namespace

void FixWrappedWidth(QLabel* label, int width) {
  label->setFixedWidth(width);
  label->setMinimumHeight(label->heightForWidth(width));
  NoHeightForWidth(label);
}

void SetWrappedText(QLabel* label, const QString& text) {
  label->setText(text);
  NoHeightForWidth(label);
}

}  // namespace taotu::app
