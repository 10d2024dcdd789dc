#pragma once
// What a laid-out window owes each of its controls: shown, whole inside the
// window, clear of the other controls, and large enough for its text in the
// font it is drawn with. Each fault is one line naming the control.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>

namespace taotu::testing {

// The main window's controls as it shows them at rest (编辑框5 and the job's
// lines aside), and the shop window's before a walk.
inline const QStringList kMainWindowControls = {
    "透明标签5", "编辑框4",      "透明标签8", "按钮3",     "选择框1", "选择框5",   "选择框6", "选择框2",
    "选择框7",   "选择框3",      "单选框1",   "单选框2",   "选择框4", "透明标签3", "编辑框2", "按钮1",
    "按钮5",     "登录信息标签", "登录信息",  "透明标签1", "编辑框1", "透明标签6", "编辑框3", "按钮2",
    "停止按钮",  "透明标签4",    "进度条1",   "标签1",     "画板1",   "透明标签9"};
inline const QStringList kShopWindowControls = {"标签1", "标签3", "编辑框1", "按钮1",
                                                "标签2", "按钮3", "按钮2",   "编辑框2"};

inline QRect PlaceIn(QWidget* window, QWidget* control) {
  return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

// The width the control's text needs beyond the text itself: the button's
// margins, the indicator of a check box or radio button.
inline int TextRoomTaken(QWidget* control) {
  QStyle* style = control->style();
  if (qobject_cast<QPushButton*>(control))
    return 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, control);
  if (qobject_cast<QCheckBox*>(control)) {
    return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, control) +
           style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, control);
  }
  if (qobject_cast<QRadioButton*>(control)) {
    return style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, control) +
           style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, control);
  }
  return 0;
}

// A fault when the control's text is cut off, measured with its font.
inline QString TextFault(QWidget* control) {
  const QFontMetrics metrics = control->fontMetrics();
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    const int needed = metrics.horizontalAdvance(button->text()) + TextRoomTaken(control);
    if (needed > button->width())
      return QStringLiteral("text needs %1 px, has %2").arg(needed).arg(button->width());
    if (metrics.height() > button->height())
      return QStringLiteral("text %1 px high, has %2").arg(metrics.height()).arg(button->height());
    return {};
  }
  auto* label = qobject_cast<QLabel*>(control);
  if (!label) return {};
  const QRect room = label->contentsRect();
  if (label->pixmap().isNull() == false) {
    const QSize picture = label->pixmap().deviceIndependentSize().toSize();
    if (picture.width() > room.width() || picture.height() > room.height())
      return QStringLiteral("picture cut off");
    return {};
  }
  QString shown = label->text();
  if (label->textFormat() == Qt::RichText ||
      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(shown))) {
    QTextDocument document;
    document.setHtml(shown);
    shown = document.toPlainText();
  }
  if (shown.isEmpty()) return {};
  if (label->wordWrap()) {
    const int needed = label->heightForWidth(label->width());
    return needed > label->height()
               ? QStringLiteral("wrapped text needs %1 px high, has %2").arg(needed).arg(label->height())
               : QString();
  }
  const QRect text = metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, shown);
  if (text.width() > room.width() || text.height() > room.height()) {
    return QStringLiteral("text needs %1 x %2 px, has %3 x %4")
        .arg(text.width())
        .arg(text.height())
        .arg(room.width())
        .arg(room.height());
  }
  return {};
}

inline QStringList LayoutFaults(QWidget* window, const QStringList& names) {
  QStringList faults;
  QList<QPair<QString, QRect>> places;
  for (const QString& name : names) {
    auto* control = window->findChild<QWidget*>(name);
    if (!control) {
      faults << name + QStringLiteral(": missing");
      continue;
    }
    if (!control->isVisibleTo(window)) {
      faults << name + QStringLiteral(": hidden");
      continue;
    }
    const QRect place = PlaceIn(window, control);
    if (!window->rect().contains(place))
      faults << name + QStringLiteral(": outside the window at (%1,%2 %3x%4)")
                           .arg(place.x())
                           .arg(place.y())
                           .arg(place.width())
                           .arg(place.height());
    // A bar without text draws at any height.
    const QSize least = control->minimumSizeHint();
    if (least.isValid() && !control->inherits("QProgressBar") &&
        (control->width() < least.width() || control->height() < least.height()))
      faults << name + QStringLiteral(": squeezed below its least size %1 x %2 to %3 x %4")
                           .arg(least.width())
                           .arg(least.height())
                           .arg(control->width())
                           .arg(control->height());
    if (const QString text = TextFault(control); !text.isEmpty())
      faults << name + QStringLiteral(": ") + text;
    for (const auto& [other, otherPlace] : places) {
      if (place.intersects(otherPlace))
        faults << name + QStringLiteral(": overlaps ") + other +
                      QStringLiteral(" at (%1,%2 %3x%4)")
                          .arg(place.x())
                          .arg(place.y())
                          .arg(place.width())
                          .arg(place.height());
    }
    places.append({name, place});
  }
  return faults;
}

}  // namespace taotu::testing
