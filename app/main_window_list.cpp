// The address list 编辑框4, the tips beside it and 按钮3 below them.
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/address_list_box.h"
#include "app/main_window.h"
#include "app/shop_link_window.h"
#include "app/window_controls.h"
#include "app/window_thread.h"

namespace taotu::app {
namespace {

const char* const kTips =
    "您知道吗？\n\n"
    "　　1、可以复制淘宝、天猫、阿里的商品描述地址，或图片地址，或淘宝加密的图片地址。\n\n"
    "　　2、导出的CSV数据包，需要用淘宝助理导入然后上传到自已的店铺中，部分属性上传时需手动修改。\n\n"
    "　　3、可以将含有每行一个网址的TXT文档直接拖进来。\n\n"
    "　　4、可以把包含淘宝助理导出的外部链接的CSV数据包直接拖进来下载图片到本地。";

}  // namespace

QLayout* MainWindow::BuildListArea(QLabel* caption, platform::PathCodec& paths, platform::FileSystem& files) {
  auto* tips = MakeLabel(this, "透明标签8", QString::fromUtf8(kTips));
  tips->setWordWrap(true);
  tips->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The four tips fill their box only in a smaller type than the window's.
  QFont tipsFont = tips->font();
  tipsFont.setPixelSize(10);
  tips->setFont(tipsFont);
  FixWrappedWidth(tips, 147);

  list_ = Named(new AddressListBox(paths, files, this), "编辑框4");
  // Tab leaves the list for the next control; an address holds no tab.
  list_->setTabChangesFocus(true);

  auto* shopButton = MakeButton(this, "按钮3", QStringLiteral("整店宝贝下载"), {120, 32});
  // Modal over this window; a new window each time, with an empty list.
  connect(shopButton, &QPushButton::clicked, this, [this] {
    auto* shopWindow = new ShopLinkWindow(*this, this, [this] { return ChosenSignIn(); });
    shopWindow->setAttribute(Qt::WA_DeleteOnClose);
    shopWindow->open();
  });

  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  top->addWidget(caption, 0, Qt::AlignVCenter);
  top->addWidget(list_, 1);
  auto* tipsColumn = new QVBoxLayout;
  tipsColumn->addWidget(tips);
  tipsColumn->addStretch(1);
  tipsColumn->addWidget(shopButton, 0, Qt::AlignHCenter);
  top->addSpacing(8);
  top->addLayout(tipsColumn);

  return top;
}

std::string MainWindow::AddressList() {
  return OnThreadOf(this, [&] { return list_->Text(); });
}

void MainWindow::SetAddressList(const std::string& text) {
  PostTo(this, [this, text] { list_->SetText(text); });
}

void MainWindow::SetAddressListEnabled(bool enabled) {
  PostTo(this, [this, enabled] { list_->setEnabled(enabled); });
}

}  // namespace taotu::app
