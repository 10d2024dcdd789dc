#pragma once
// Small makers of the controls the windows share: a name for each control,
// buttons and labels of the sizes they were drawn with.
#include <QSize>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace taotu::app {

// The widget under its object name (UTF-8), for chaining after `new`.
template <class Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromUtf8(name));
  return widget;
}

// A button at least as large as the window was drawn with, larger only when
// its text needs it.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QSize least);

// A label that lets the window's background show through.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text);

// A label the Tab key stops at (a link, or one that acts on a click),
// framed while it has the focus. Enter, Return or Space on it emit its
// linkActivated with its first link ("" for plain text), as a click on the
// link does. `color` (CSS) for its text, or "".
void MakeFocusStop(QLabel* label, const QString& color = {});

// A wrapped label of a fixed width, as high as its text needs there. Its
// height is settled here, so the window's layout has no height that hangs
// on a width.
void FixWrappedWidth(QLabel* label, int width);

// A new text for such a label. QLabel turns its height-for-width back on
// with every text it is given, and then the window's whole layout hangs on
// its width: at its least size the window squeezed the address area until
// 按钮3 lay on the tips.
void SetWrappedText(QLabel* label, const QString& text);

}  // namespace taotu::app
