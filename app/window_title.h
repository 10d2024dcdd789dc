#pragma once
// The window's title: the program's caption at rest; while a job runs, the
// job's place in front, so that the taskbar entry shows how far it is.
#include <QString>

namespace taotu::app {

// "《岚川淘宝图片搬家工具》 … V8.2"; also names the single instance.
QString RestingTitle();

// "12/40 · 岚川淘图": entries handed back of all.
QString JobTitle(int entriesDone, int entries);

}  // namespace taotu::app
