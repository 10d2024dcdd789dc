/*
 * Builds the window's title: a fixed caption with the version at rest, or "done/total" in front
 * while a job runs.
 */
#include "app/window_title.h"

#include <string>

#include "platform/version.h"

namespace taotu::app {

QString RestingTitle() {
  // Built once, at the first call.
  static const QString caption =
      QString::fromUtf8(std::string("《岚川淘宝图片搬家工具》 淘宝、天猫、1688阿里图片批量下载器 "
                                    "（包含CSS图片分析并下载）店铺宝贝复制 V") +
                        kVersionText);
  return caption;
}

QString JobTitle(int entriesDone, int entries) {
  return QStringLiteral("%1/%2 · 岚川淘图").arg(entriesDone).arg(entries);
}

}  // namespace taotu::app
