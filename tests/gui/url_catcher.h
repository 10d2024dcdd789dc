#pragma once
// Takes the addresses the program opens (QDesktopServices::openUrl), so that
// no browser or file manager starts during a test.
#include <QList>
#include <QObject>
#include <QUrl>

namespace taotu::testing {

class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  void Open(const QUrl& url) { opened.append(url); }
};

}  // namespace taotu::testing
