#pragma once
// The old-style Taobao item page the benchmarks feed the item worker: the
// description named by g_config.dynamicScript, thumbnails, a property list,
// a SKU map, and every marker the CSV export reads.
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace taotu::bench {

constexpr std::string_view kItemPrefix = "http://item.taobao.com/item.htm?id=";
constexpr std::string_view kDescPrefix = "http://desc.alicdn.com/";
constexpr std::string_view kCounterPrefix = "http://count.tbcdn.cn/counter6?keys=";
constexpr std::string_view kPicturePrefix = "http://img.alicdn.com/";

// The page of item `id` as GBK bytes; `moreBody` (UTF-8 markup) goes at the
// end of the body, for pages bigger than the plain one.
inline std::string ItemPage(long id, std::string_view moreBody = {}) {
  const std::string n = std::to_string(id);
  const std::string img =
      std::string(kPicturePrefix) + "bao/uploaded/i" + std::to_string(id % 4 + 1) + "/" + n;
  std::string p;
  p += "<!DOCTYPE html><html><head><meta charset=\"gbk\"><title>2024夏季新款纯棉短袖T恤 男士宽松圆领体恤 款" +
       n + "-淘宝网</title>\r\n";
  p += "<link rel=\"stylesheet\" href=\"http://g.alicdn.com/tb/item/1.0/item.css\"></head><body>\r\n";
  p += "<div class=\"tb-detail-hd\"><h3 class=\"tb-main-title\">2024夏季新款纯棉短袖T恤 款" + n + "</h3>\r\n";
  p += "<p class=\"tb-subtitle\">精梳棉 透气舒适 不起球</p></div>\r\n";
  p += "<a href=\"http://list.taobao.com/itemlist/nanzhuang.htm?cat=16%5f50000436&amp;s=0\">男装</a>\r\n";
  p += "<script>var g_shop={shopId=72658103;sellerId=2200700600};</script>\r\n";
  p += "<strong id=\"J_StrPrice\"><em class=\"tb-rmb\">&yen;</em><em class=\"tb-rmb-num\">59.00 - "
       "79.00</em></strong>\r\n";
  p += "<div class=\"tb-shop-seller\"><a class=\"tb-seller-name\" "
       "data-nick=\"纯棉衣舍旗舰店\">纯棉衣舍旗舰店</a></div>\r\n";
  p += "<ul id=\"J_UlThumb\" class=\"tb-thumb\"><li class=\"tb-selected\"><a href=\"#\"><img src=\"" + img +
       "/TB1a" + n + ".jpg_60x60q90.jpg\"></a></li>\r\n";
  p += "<li><a href=\"#\"><img src=\"" + img + "/TB1b" + n + ".jpg_60x60q90.jpg\"></a></li></ul>\r\n";
  p += "<ul class=\"attributes-list\"><li>品牌:&nbsp;衣舍</li><li>型号:&nbsp;TX" + n +
       "</li><li>面料:&nbsp;纯棉</li></ul>\r\n";
  p += "<dl class=\"J_Prop tb-prop\"><dt>颜色分类</dt><dd><ul data-property=\"颜色分类\">\r\n";
  p += "<li data-value=\"1627207:28341\" title=\"黑色\"><a href=\"#\" style=\"background:url(" + img +
       "/TB2c" + n + ".jpg_30x30.jpg) center no-repeat;\"><span>黑色</span></a></li>\r\n";
  p += "</ul></dd></dl><dl class=\"J_Prop tb-prop\"><dt>尺码</dt><dd><ul data-property=\"尺码\">\r\n";
  p += "<li data-value=\"20509:28315\"><a href=\"#\"><span>M</span></a></li>\r\n";
  p += "<li data-value=\"20509:28316\"><a href=\"#\"><span>L</span></a></li></ul></dd></dl>\r\n";
  p += "<script>g_config.dynamicScript(\"" + std::string(kDescPrefix) + n + "\");\r\n";
  p += "{var b=\"" + std::string(kCounterPrefix) + n + "\";}\r\n";
  p += "Hub.config.set('sku',{valItemInfo:{skuMap:{\";1627207:28341;20509:28315;\":{\"price\":\"59.00\","
       "\"skuId\":\"3" +
       n + "1\",\"stock\":31},\";1627207:28341;20509:28316;\":{\"price\":\"79.00\",\"skuId\":\"3" + n +
       "2\",\"stock\":17}}}});</script>\r\n";
  p += moreBody;
  p += "</body></html>\r\n";
  return platform::Utf8ToGbk(p);
}

}  // namespace taotu::bench
