#include "app/help_page.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "record/options.h"

namespace taotu::app {
namespace {

const char* const kHelpPage = R"(<!DOCTYPE html>
<html lang="zh-CN">
<head><meta charset="utf-8"><title>岚川淘宝图片搬家工具 使用帮助</title></head>
<body>
<h1>岚川淘宝图片搬家工具 使用帮助</h1>

<h2>开始下载</h2>
<ol>
<li>把淘宝、天猫或1688的宝贝地址、描述地址或图片地址粘贴到“淘宝地址”框中，每行一个。
也可以把每行一个网址的TXT文档，或淘宝助理导出的含外部链接的CSV数据包直接拖进来。</li>
<li>用“浏览”选择保存位置。“打开文件夹”打开最近一次下载的文件夹（还没有下载时打开保存位置）。</li>
<li>点“立即下载”。进度条和下方的状态栏显示进度。</li>
</ol>

<h2>需要登录的页面</h2>
<p>网站有时不给未登录的访问者看宝贝页或店铺页，而是给出登录页或验证页，这时日志中显示“需要登录或验证”。有两种办法：</p>
<ul>
<li><b>用浏览器的登录信息：</b>先在浏览器（Chromium、Chrome、Edge、Brave 或 Firefox）中登录淘宝、天猫或1688，再在保存位置旁的“登录信息”中选择这个浏览器的资料（或选“Cookie 文件…”，选择浏览器插件导出的 Netscape 格式 Cookie 文件），然后点“立即下载”。整店宝贝下载也使用这里选择的登录信息。浏览器可以一直开着；刚登录的 Cookie 约半分钟后才写入浏览器的存储，稍等片刻再下载。Cookie 只用于下载，不会写入任何文件。</li>
<li><b>保存网页：</b>在已登录的浏览器中打开宝贝页，“另存为”网页（仅 HTML 即可），再把保存的 .html 文件拖进“淘宝地址”框。</li>
</ul>
<p>网站不再信任登录时（下载太多太快，或登录已过期），会用滑块验证页代替宝贝页。这些宝贝不会下载，下载结束时状态栏旁用红字提示有几个宝贝遇到登录或验证，点它打开“登录信息”。连续3个宝贝都遇到时，下载自动停止。请在浏览器中重新登录（按提示拖动滑块），再点“继续下载”，这3个宝贝会重新下载。</p>

<h2>下载之后</h2>
<ul>
<li>下载结束（或停止）后，状态栏旁出现“查看任务报告”，点它在浏览器中查看每个地址下载了什么；右键菜单中的“查看任务报告”也可打开它。</li>
<li>有文件下载失败时，状态栏旁显示红色的失败数，点它打开本次下载文件夹里的“下载失败列表.txt”；把这个文件拖进“淘宝地址”框，可把失败的地址重新下载一遍。</li>
</ul>

<h2>停止与继续</h2>
<ul>
<li>下载中点“立即下载”旁的“停止”，或按 Esc，下载立即停止：已下载完的宝贝都会保留，正在下载的那个宝贝下次重新下载，不会留下下载了一半的文件。</li>
<li>停止后，同一个按钮变为“继续下载”，点它就从停下的地方接着下载，仍存入原来的文件夹。</li>
<li>以后（包括关闭程序或断电之后）也可以继续：右键菜单（或点“更多功能”）选“继续未完成的任务……”，选中那次下载所建的文件夹即可。已经下载完的任务不会再下载。</li>
<li>下载中关闭窗口，会先停止下载再退出程序。</li>
<li>每次下载的文件夹里都有“淘图任务.txt”，记录这次的全部地址；把它拖进“淘宝地址”框，可把这些地址重新下载一遍。</li>
</ul>

<h2>各选项的作用</h2>
)";

// The rest of the page, after the options.
const char* const kHelpPageEnd = R"(

<h2>把数据包导入淘宝助理</h2>
<ol>
<li>打开淘宝助理并登录自己的店铺账号。</li>
<li>在“宝贝管理”中选择“导入CSV”，选中保存位置里生成的CSV文件；图片须与CSV文件放在一起。</li>
<li>逐个检查导入的宝贝，部分属性（如类目属性、运费模板）上传前需手动修改。</li>
<li>勾选宝贝后点“上传宝贝”，即发布到自己的店铺。</li>
</ol>

<h2>其他</h2>
<p>双击“淘宝地址”框可清空它，按 Ctrl+Z 可恢复（程序对地址框的其他改动，如拖入文件、整店宝贝链接，也可这样撤消）。双击“图片文件”日志框可清空它。双击托盘图标可隐藏或显示主窗口，右键点窗口或托盘图标可打开菜单。</p>
</body>
</html>
)";

// The page, its list of options from the option table.
QByteArray HelpPage() {
  QByteArray page(kHelpPage);
  page += "<ul>\n";
  for (const record::OptionFacts& option : record::kOptionTable) {
    page += QByteArray("<li><b>") + option.caption + "</b>：" + option.help + "</li>\n";
  }
  page += "</ul>\n";
  return page + kHelpPageEnd;
}

}  // namespace

QString HelpPagePath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         QStringLiteral("/taotu_help.html");
}

bool OpenHelpPage() {
  const QString path = HelpPagePath();
  // An existing page is the user's to keep, even when edited.
  if (!QFileInfo::exists(path)) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(HelpPage()) < 0) return false;
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace taotu::app
