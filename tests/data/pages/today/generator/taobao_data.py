"""The item data of Taobao's and Tmall's pc detail pages: the object that the
item data API (mtop.taobao.pcdetail.data.get) answers with, which the page
also carries in window.__ICE_APP_CONTEXT__ at loaderData.home.data.res."""

from common import js_json


def money(price_text):
    return str(round(float(price_text.split("-")[0]) * 100))


def sale_props(item):
    return [{"pid": p["pid"], "name": p["name"], "hasImage": "true" if any(v.get("image") for v in p["values"]) else "false",
             "comboProperty": "false", "packProp": "false",
             "values": [dict({"vid": v["vid"], "name": v["name"], "sortOrder": str(i)},
                             **({"image": v["image"]} if v.get("image") else {}))
                        for i, v in enumerate(p["values"])]}
            for p in item["props"]]


def price_title(item):
    return "优惠前" if item["extraPrice"] else "价格"


def sku2info(item, ids):
    total = sum(int(s["quantity"]) for s in item["skus"])
    info = {"0": {"price": {"priceMoney": money(item["price"]), "priceText": item["price"], "priceTitle": price_title(item)},
                  "quantity": str(total), "quantityText": "有货", "moreQuantity": "true"}}
    if item["extraPrice"]:
        info["0"]["subPrice"] = {"priceMoney": money(item["extraPrice"]), "priceText": item["extraPrice"],
                                 "priceTitle": "券后", "priceColor": "#FF4F00"}
    for s in item["skus"]:
        entry = {"price": {"priceMoney": money(s["price"]), "priceText": s["price"], "priceTitle": price_title(item)},
                 "quantity": s["quantity"], "quantityText": "有货" if s["quantity"] != "0" else "无货",
                 "moreQuantity": "false" if s["quantity"] == "0" else "true",
                 "logisticsTime": "48小时内发货"}
        if s.get("subPrice"):
            entry["subPrice"] = {"priceMoney": money(s["subPrice"]), "priceText": s["subPrice"], "priceTitle": "券后",
                                 "priceColor": "#FF4F00", "priceTitleColor": "#FF4F00"}
            entry["skuPromTip"] = ('<font color="#999999"> 当前商品可使用 </font><font color="#FF5000"> 满100减10 </font>'
                                   '<font color="#999999"> 店铺优惠券 </font>')
            entry["itemApplyParams"] = js_json([{"couponName": "满100减10店铺优惠券", "sellerId": int(item["sellerId"]),
                                                 "couponType": 1, "templateCode": ids.digits(10)}])
        info[s["skuId"]] = entry
    return info


def seller(item, ids):
    return {"sellerId": item["sellerId"], "userId": item["sellerId"], "sellerNick": item["sellerNick"],
            "shopName": item["shopName"], "shopId": item["shopId"], "sellerType": item["sellerType"],
            "shopIcon": item["shopIcon"], "creditLevel": "15",
            "creditLevelIcon": "//gw.alicdn.com/tfs/TB1QoJUIwmTBuNjy1XbXXaMrVXa-84-36.png?getAvatar=avatar",
            "startsIcon": ids.site_picture(91, 14), "pcShopUrl": f"//shop{item['shopId']}.taobao.com",
            "shopUrl": f"https://shop{item['shopId']}.taobao.com/?spm=a21n57.1.0.0",
            "evaluates": [{"level": lv, "levelText": lt, "score": sc, "title": t, "type": ty}
                          for lv, lt, sc, t, ty in (("1", "高", "4.9 ", "宝贝描述", "desc"), ("0", "平", "4.8 ", "卖家服务", "serv"),
                                                    ("1", "高", "4.9 ", "物流服务", "post"))],
            "fans": "3.2万", "goodRatePercentage": "99.3%", "allItemCount": "268", "newItemCount": "12",
            "entranceList": [{"action": [{"key": "open_url", "params": {"url": f"//shop{item['shopId']}.taobao.com"}}],
                              "text": "进店逛逛"},
                             {"action": [{"key": "open_url", "params": {"url": f"//shop{item['shopId']}.taobao.com/category.htm"}}],
                              "text": "全部宝贝"}]}


def base_props_info(item):
    return {"type": "BASE_PROPS", "title": "参数信息",
            "items": [{"title": t, "text": list(texts)} for t, texts in item["baseProps"]]}


def reviews_vo(item, ids):
    texts = item["reviewTexts"]
    items = []
    for i in range(24):
        items.append({"content": texts[i % len(texts)], "userName": f"{ids.chars(1)}**{ids.digits(1)}",
                      "headPic": f"//img.alicdn.com/sns_logo/i{1 + i % 4}/{ids.digits(10)}/{ids.o1cn(ids.owner_code())}_!!0-mytaobao.jpg",
                      "pics": [f"//img.alicdn.com/bao/uploaded/i{1 + i % 4}/O1CN01{ids.chars(17)}_!!0-rate.jpg" for _ in range(i % 3)],
                      "skuText": item["reviewSku"][i % len(item["reviewSku"])], "dateTime": f"2026-{1 + i % 11:02d}-{1 + i % 27:02d}",
                      "userStar": str(1 + i % 5), "feedId": ids.digits(16), "memberLevel": str(i % 4)})
    return {"group": {"count": "2000+", "title": "用户评价", "items": items},
            "tags": [{"title": t, "count": str(ids.rng.randint(10, 900)), "attribute": ids.digits(5)}
                     for t in ("质量很好", "物流快", "做工精细", "透气性好", "颜色好看", "性价比高", "尺码标准")]}


def feature_flags(ids):
    names = ["hasSku", "showSku", "isVirtual", "hasCoupon", "showShopCard", "showCartEntrance", "isTmall", "showRecommend",
             "hasQualification", "isDowngrade", "enableAddressSelect", "useNewPriceStyle", "showAskAll", "showRate",
             "showQualityReport", "hasVideo", "isOnline", "showFreight", "isPreSale", "isSeckill", "showServiceBar",
             "needLogin", "enableShare", "showDesc", "useWirelessDesc", "showParams", "pcNewDetail", "enableTranslate"]
    flags = {}
    for i in range(160):
        flags[f"{names[i % len(names)]}{'' if i < len(names) else i}"] = ids.pick(["true", "false"])
    return flags


def price_vo(item):
    vo = {"price": {"priceText": item["price"], "priceTitle": price_title(item), "priceMoney": money(item["price"]),
                    "priceUnit": "￥", "priceColor": "#1F1F1F"}, "isNewStyle": "true"}
    if item["extraPrice"]:
        vo["extraPrice"] = {"priceText": item["extraPrice"], "priceTitle": "券后", "priceDesc": "券后",
                            "priceMoney": money(item["extraPrice"]), "priceColor": "#FF4F00", "priceTitleColor": "#FF4F00"}
    return vo


def components(item, ids):
    videos = [{"type": "video", "videoId": item["video"]["id"], "url": item["video"]["url"],
               "videoThumbnailURL": item["video"]["cover"], "spatialVideoDimension": "1:1",
               "weexRecommendUrl": f"https://market.m.taobao.com/app/mtb/video-detail/index.html?videoId={item['video']['id']}"}] \
        if item["video"] else []
    return {
        "headImageVO": {"images": item["gallery"], "videos": videos, "imageMainPicAnchor": "0"},
        "titleVO": {"title": {"title": item["title"]}, "subTitles": [{"title": item["subtitle"]}] if item["subtitle"] else [],
                    "salesDesc": "已售 300+"},
        "priceVO": price_vo(item),
        "deliveryVO": {"deliveryFromAddr": item["from"], "deliveryToAddr": "北京市 朝阳区", "freight": "快递: 免运费",
                       "agingDesc": "48小时内发货", "areaId": "110105", "addressId": ids.digits(11)},
        "extensionInfoVO": {"infos": [
            {"type": "GUARANTEE", "title": "保障", "items": [{"title": "", "text": ["7天无理由退货", "退货宝", "极速退款", "假一赔四"]}]},
            base_props_info(item),
            {"type": "SERVICE", "title": "服务", "items": [{"title": "发货", "text": ["48小时内发货"]},
                                                           {"title": "运费险", "text": ["卖家赠送退货运费险"]}]}]},
        "storeCardVO": {"shopName": item["shopName"], "shopIcon": item["shopIcon"],
                        "creditLevelIcon": ids.tfs_picture(84, 36), "labelList": [{"text": "回头客 2万+"}, {"text": "好评率 99%"}],
                        "buttons": [{"title": "进店逛逛", "url": f"//shop{item['shopId']}.taobao.com"}]},
        "rateVO": reviews_vo(item, ids),
        "bottomBarVO": {"buyInMobile": "false",
                        "leftButtons": [{"disabled": "false", "title": {"text": "立即购买", "color": "#ffffff"}, "type": "buy_now",
                                         "background": {"gradientColor": ["#ff7700", "#ff4900"]}},
                                        {"disabled": "false", "title": {"text": "加入购物车", "color": "#ffffff"}, "type": "add_cart",
                                         "background": {"gradientColor": ["#ffcb00", "#ff9402"]}}],
                        "rightButtons": [{"disabled": "false", "title": {"text": "收藏"}, "type": "collect"}]},
        "umpPriceLogVO": {"map": {"bizType": "2", "price": money(item["extraPrice"] or item["price"]),
                                  "priceType": "quanhou_price" if item["extraPrice"] else "origin_price",
                                  "trackParams": js_json({"umpPriceType": "quanhou", "subPrice": item["extraPrice"] or ""})}},
        "tabVO": {"tabList": [{"key": "rate", "title": "用户评价"}, {"key": "params", "title": "参数信息"},
                              {"key": "desc", "title": "图文详情"}]},
        "debugVO": {"host": f"taodetail0{ids.digits(11)}.center.na620@33.{ids.rng.randint(1, 99)}.{ids.rng.randint(1, 250)}.6",
                    "traceId": ids.hexes(30)},
        "o2oVO": {"enableJzLocalizationService": "false"},
        "payVO": {"payConfigList": [{"icon": ids.site_picture(36, 36), "title": "花呗分期"}, {"icon": ids.site_picture(36, 36), "title": "信用卡"}]},
    }


def res(item, ids):
    return {
        "skuBase": {"props": sale_props(item), "skus": [{"propPath": s["propPath"], "skuId": s["skuId"]} for s in item["skus"]],
                    "components": []},
        "skuCore": {"sku2info": sku2info(item, ids),
                    "skuItem": {"hideQuantity": "false", "itemStatus": "0", "location": item["from"], "renderSku": "true", "unitBuy": "1"}},
        "item": {"itemId": item["itemId"], "title": item["title"], "subTitle": item["subtitle"] or "", "images": item["gallery"],
                 "videos": ([{"url": item["video"]["url"], "videoThumbnailURL": item["video"]["cover"], "videoId": item["video"]["id"]}]
                            if item["video"] else []),
                 "spuId": ids.digits(10), "categoryId": item["categoryId"], "rootCategoryId": item["rootCategoryId"],
                 "brandValueId": ids.digits(9), "vagueSellCount": "300+", "favcount": "2386",
                 "qrCode": f"https://h5.m.taobao.com/awp/core/detail.htm?id={item['itemId']}", "containerDimension": "1:1",
                 "titleIcon": "", "useWirelessDesc": "true"},
        "seller": seller(item, ids),
        "componentsVO": components(item, ids),
        "feature": feature_flags(ids),
        "plusViewVO": {"askAllVO": {"title": "问大家", "questions": [
            {"question": q, "answerCount": str(3 + 7 * i), "answer": a} for i, (q, a) in enumerate(item["questions"])]}},
        "pcTrade": {"tradeType": "1", "isBanSale4Oversea": "false",
                    "pcBuyParams": {"virtual": "false", "buy_now": item["price"].split("-")[0], "auction_type": "b",
                                    "title": item["title"], "buyer_from": "ecity", "page_from_type": "main_site_pc",
                                    "x-itemid": item["itemId"], "cart_from": "normal", "item_id_num": item["itemId"],
                                    "routeToNewPc": "1", "current_price": item["price"].split("-")[0]}},
        "params": {"trackParams": {"spm": "a21n57.1.0.0",
                                   "utparam": js_json({"x_object_type": "item", "x_object_id": item["itemId"],
                                                       "ranger_buckets_native": "tsp2189_31920", "abid": ids.hexes(8)}),
                                   "aplusParams": js_json([{"itemId": item["itemId"], "sellerId": item["sellerId"]}])},
                   "umbParams": {"aliBizCode": "ali.china.taobao", "aliBizName": "pc详情"}},
    }


I18N_WORDS = ["请选择", "颜色分类", "尺码", "数量", "库存", "件", "立即购买", "加入购物车", "收藏", "已收藏", "店铺", "客服",
              "优惠", "领券", "券后", "优惠前", "运费", "发货", "保障", "评价", "问大家", "参数信息", "图文详情", "看了又看",
              "猜你喜欢", "店铺推荐", "全部", "查看更多", "收起", "展开", "加载中", "网络异常，请稍后重试", "该商品已下架",
              "您选择的商品已售罄", "请登录后操作", "分享", "举报", "手机购买", "扫一扫", "配送至", "预计", "送达"]


def i18n_texts(ids, count):
    """The page's interface texts by key, which the page carries beside the item."""
    return {f"pcdetail.{ids.pick(['sku', 'price', 'trade', 'rate', 'desc', 'shop', 'common'])}.{ids.chars(8)}.{i}":
            "".join(ids.pick(I18N_WORDS) for _ in range(1 + i % 4)) for i in range(count)}


def ice_context(item, ids, page_title, i18n_count):
    return {
        "appData": {"env": "prod", "isLogin": True, "pageName": "pcdetail",
                    "grayConfig": {f"gray_{ids.chars(6)}": ids.pick([True, False]) for _ in range(40)},
                    "cdnHost": "https://g.alicdn.com", "version": "2.8.104"},
        "loaderData": {"home": {"data": {"res": res(item, ids),
                                         "reqParams": {"id": item["itemId"], "spm": "a21n57.1.0.0"},
                                         "i18nTexts": i18n_texts(ids, i18n_count)},
                                "pageConfig": {"title": page_title, "spm": {"spmA": "a21n57", "spmB": "1"}}}},
        "routePath": "/", "matchedIds": ["home"], "documentOnly": False, "renderMode": "SSR",
        "serverData": {}, "revalidate": False,
    }


def ice_script(context_json, wrapper):
    """The inline script that hands the page its data: the framework's merge
    into window.__ICE_APP_CONTEXT__, or a plain assignment."""
    if wrapper == "merge":
        return ("<script>!(function () {var a = window.__ICE_APP_CONTEXT__ || {};var b = " + context_json
                + ";for (var k in a) {b[k] = a[k]}window.__ICE_APP_CONTEXT__=b;})();</script>")
    return "<script>window.__ICE_APP_CONTEXT__=" + context_json + "</script>"
