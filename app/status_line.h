#pragma once
// A line of the status row whose text changes as a job goes: as wide as its
// text where the row has the room, narrower where it has not, then cut with
// "…" and the whole text in its tool tip. It never widens the window.
#include <QLabel>

namespace taotu::app {

class StatusLine final : public QLabel {
  Q_OBJECT

 public:
  StatusLine(QWidget* parent, const char* name);

  // Plain text; "" leaves the line empty.
  void SetLine(const QString& text);
  // True while the text is cut to fit.
  bool Cut() const;

  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateToolTip();
};

}  // namespace taotu::app
