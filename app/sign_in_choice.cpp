#include "app/sign_in_choice.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

#include "signin/browser_profiles.h"

namespace taotu::app {
namespace {

// An item's data: "browser:" + "chromium:<folder>", "file:" + path, or none.
const QString kBrowserTag = QStringLiteral("browser:");
const QString kFileTag = QStringLiteral("file:");
const QString kChooseFile = QStringLiteral("choose-file");

QString Native(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

SignInChoice::SignInChoice(const std::string& home, QWidget* parent) : QComboBox(parent) {
  setObjectName(QStringLiteral("登录信息"));
  addItem(QStringLiteral("不使用"));
  for (const signin::BrowserProfile& profile : signin::ProfilesFound(home)) {
    const int index = count();
    addItem(QStringLiteral("%1：%2").arg(QString::fromUtf8(profile.browser->title), Native(profile.name)),
            kBrowserTag + QString::fromUtf8(profile.browser->name) + ':' + Native(profile.folder));
    setItemData(index, Native(profile.folder), Qt::ToolTipRole);
  }
  addItem(QStringLiteral("Cookie 文件…"), kChooseFile);
  // Never narrower than a few characters; the list opens as wide as its
  // longest entry.
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(6);
  connect(this, &QComboBox::activated, this, &SignInChoice::OnActivated);
  connect(this, &QComboBox::currentIndexChanged, this, &SignInChoice::OnChoiceShown);
  OnChoiceShown();
}

int SignInChoice::TextWidth() const {
  // About 24 characters of Chinese text at the window's font.
  const int bound = 24 * fontMetrics().horizontalAdvance(QChar(0x4E2D));
  return std::min(fontMetrics().horizontalAdvance(currentText()), bound);
}

QSize SignInChoice::sizeHint() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QSize text(TextWidth(), fontMetrics().height());
  const QSize fit = style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
  const QSize least = QComboBox::sizeHint();
  return {std::max(fit.width(), least.width()), least.height()};
}

QSize SignInChoice::minimumSizeHint() const { return sizeHint(); }

void SignInChoice::OnChoiceShown() {
  updateGeometry();
  const QString tip = QStringLiteral("需要登录才能打开的页面：用浏览器中已登录的 Cookie 下载");
  const bool cut = fontMetrics().horizontalAdvance(currentText()) > TextWidth();
  setToolTip(cut ? tip + QStringLiteral("\n当前：") + currentText() : tip);
}

void SignInChoice::OnActivated(int index) {
  if (itemData(index).toString() != kChooseFile) {
    lastChosen_ = index;
    return;
  }
  const QString chosen =
      QFileDialog::getOpenFileName(this, QStringLiteral("选择 Cookie 文件（Netscape 格式）"), QString(),
                                   QStringLiteral("Cookie 文件 (*.txt);;所有文件 (*)"));
  setCurrentIndex(chosen.isEmpty() ? lastChosen_ : AddFile(chosen));
  lastChosen_ = currentIndex();
}

int SignInChoice::AddFile(const QString& nativePath) {
  const QString data = kFileTag + nativePath;
  int index = findData(data);
  if (index < 0) {
    index = count() - 1;  // before "Cookie 文件…"
    insertItem(index, QStringLiteral("Cookie 文件：%1").arg(QFileInfo(nativePath).fileName()), data);
    setItemData(index, nativePath, Qt::ToolTipRole);
  }
  return index;
}

signin::SignInSource SignInChoice::Source() const {
  signin::SignInSource source;
  const QString data = currentData().toString();
  if (data.startsWith(kBrowserTag)) source.browser = Native(data.mid(kBrowserTag.size()));
  if (data.startsWith(kFileTag)) source.cookieFile = Native(data.mid(kFileTag.size()));
  return source;
}

void SignInChoice::Select(const signin::SignInSource& source) {
  int index = 0;
  if (!source.cookieFile.empty()) {
    index = AddFile(Native(source.cookieFile));
  } else if (!source.browser.empty()) {
    const QString data = kBrowserTag + Native(source.browser);
    index = findData(data);
    if (index < 0) {
      index = count() - 1;
      insertItem(index, Native(source.browser), data);
    }
  }
  setCurrentIndex(index);
  lastChosen_ = index;
}

}  // namespace taotu::app
