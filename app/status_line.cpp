#include "app/status_line.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "app/window_controls.h"

namespace taotu::app {

StatusLine::StatusLine(QWidget* parent, const char* name) : QLabel(parent) {
  Named(this, name);
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void StatusLine::SetLine(const QString& text) {
  setText(text);
  UpdateToolTip();
}

bool StatusLine::Cut() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

// A few characters and the ellipsis: enough to tell the line is there.
QSize StatusLine::minimumSizeHint() const {
  const QSize whole = QLabel::minimumSizeHint();
  const int least = fontMetrics().horizontalAdvance(QStringLiteral("正在下载…")) + contentsMargins().left() +
                    contentsMargins().right();
  return {std::min(whole.width(), least), whole.height()};
}

void StatusLine::paintEvent(QPaintEvent* event) {
  if (!Cut()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const QRect room = contentsRect();
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
  style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                        isEnabled(), shown, foregroundRole());
}

void StatusLine::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  UpdateToolTip();
}

void StatusLine::UpdateToolTip() { setToolTip(Cut() ? text() : QString()); }

}  // namespace taotu::app
