"""1688's offers: the items the fixtures show, the description document an
offer's detailUrl names, and the data the offer pages carry (window.context
of the pages since 2024, window.__INIT_DATA of the pages before)."""

from common import js_json


def combine(props, stock, price_of):
    """One SKU per combination, keyed as the offer's data keys them: the
    values' names joined by "&gt;"."""
    combos = [[]]
    for p in props:
        combos = [c + [v["name"]] for c in combos for v in p["value"]]
    return [{"key": "&gt;".join(c), "stock": stock[i], "price": price_of(c)} for i, c in enumerate(combos)]


def context_offer(ids):
    user_id = "2212345678901"
    code = ids.owner_code()
    gallery = [ids.cbu_picture(user_id, code) for _ in range(12)]
    own = [ids.cbu_picture(user_id, code) for _ in range(4)]
    colours = ["米白色", "透明", "浅灰色", "雾蓝色", "樱粉色", "奶茶色", "墨绿色"]
    swatch_pictures = [gallery[1], own[0], gallery[3], own[1], own[2], gallery[7], own[3]]
    props = [{"prop": "颜色", "fid": 3216, "value": [{"name": n, "imageUrl": p} for n, p in zip(colours, swatch_pictures)]},
             {"prop": "规格", "fid": 100018299, "value": [{"name": "小号"}, {"name": "大号"}]}]
    stock = ["1200", "860", "0", "2310", "540", "75", "990", "1430", "312", "68", "2100", "1750", "405", "233"]
    pics = [ids.cbu_picture(user_id, code) for _ in range(19)]
    pics[4] += "?__r__=1761809347218"
    return {
        "offerId": "798765432101", "userId": user_id, "memberId": f"b2b-{user_id}{ids.hexes(5)}",
        "loginId": "好佳日用百货", "companyName": "义乌市好佳日用品有限公司",
        "title": "桌面收纳盒多格抽屉式化妆品整理盒 家用透明塑料储物盒 跨境批发",
        "gallery": gallery, "searchImage": gallery[0][:-len(".jpg")] + ".search.jpg",
        "video": {"id": ids.digits(11), "url": ids.video(user_id), "cover": ids.video_cover()},
        "props": props, "skus": combine(props, stock, lambda c: None),
        "currentPrices": [{"beginAmount": 2, "price": "12.50"}, {"beginAmount": 50, "price": "11.80"},
                          {"beginAmount": 200, "price": "10.90"}],
        "price": "10.90",
        "attributes": [("品牌", "好佳"), ("型号", "HJ-8062"), ("材质", "PP"), ("颜色", "米白色,透明,浅灰色,雾蓝色,樱粉色,奶茶色,墨绿色"),
                       ("规格", "小号,大号"), ("产地", "浙江义乌"), ("是否跨境货源", "是")],
        "detailUrl": f"https://itemcdn.tmall.com/1688offer/icoss{ids.hexes(26)}",
        "description": pics,
        "links": [f"https://detail.1688.com/offer/{ids.digits(12)}.html?spm=a261y.7663282.description.1&tracelog=desc",
                  f"https://shop{ids.digits(8)}.1688.com/page/offerlist.htm?spm=a2615.7691456.description.2"],
        "location": "浙江 金华",
        "related": ["抽屉式收纳盒", "化妆品收纳架", "桌面笔筒", "透明整理箱", "首饰收纳盒", "文件收纳筐", "厨房调料盒", "内衣收纳格"],
    }


def init_data_offer(ids):
    user_id = "2209876543210"
    code = ids.owner_code()
    gallery = [ids.cbu_picture(user_id, code) for _ in range(6)]
    colours = ["白色", "黑色", "杏色", "雾霾蓝"]
    swatch_pictures = [gallery[0], ids.cbu_picture(user_id, code), gallery[2], ids.cbu_picture(user_id, code)]
    props = [{"prop": "颜色", "fid": 3216, "value": [{"name": n, "imageUrl": p} for n, p in zip(colours, swatch_pictures)]},
             {"prop": "尺码", "fid": 450, "value": [{"name": "M"}, {"name": "L"}]}]
    stock = ["3200", "2800", "1960", "2450", "880", "0", "1340", "1105"]
    return {
        "offerId": "712345098765", "userId": user_id, "memberId": f"b2b-{user_id}{ids.hexes(5)}",
        "loginId": "广州森林服饰厂", "companyName": "广州市白云区森林服装厂",
        "title": "纯棉短袖t恤女2026夏季新款宽松百搭打底衫 跨境外贸批发",
        "gallery": gallery, "searchImage": gallery[0][:-len(".jpg")] + ".search.jpg", "video": None,
        "props": props, "skus": combine(props, stock, lambda c: "8.80" if c[1] == "M" else "9.80"),
        "currentPrices": [{"beginAmount": 3, "price": "8.80"}], "priceScale": "8.80-9.80", "price": "8.80",
        "attributes": [("品牌", "森林"), ("型号", "SL-T2026"), ("面料名称", "棉"), ("主面料成分含量", "100(%)"),
                       ("颜色", "白色,黑色,杏色,雾霾蓝"), ("尺码", "M,L"), ("产地", "广东广州")],
        "detailUrl": f"https://itemcdn.tmall.com/1688offer/icoss{ids.hexes(26)}",
        "description": [], "links": [], "location": "广东 广州",
        "related": ["纯棉白色t恤", "短袖打底衫", "宽松圆领上衣", "冰丝短袖", "印花t恤", "polo衫", "背心吊带", "童装t恤"],
    }


def sku_model(offer, ids):
    info = {}
    for s in offer["skus"]:
        entry = {"specAttrs": s["key"], "canBookCount": int(s["stock"]), "saleCount": ids.rng.randint(0, 900),
                 "skuId": int("5" + ids.digits(12)), "specId": ids.hexes(32)}
        if s["price"]:
            entry["price"] = s["price"]
            entry["discountPrice"] = s["price"]
        info[s["key"]] = entry
    return {"skuProps": offer["props"], "skuInfoMap": info,
            "skuPriceScale": offer.get("priceScale", ""), "skuPriceType": "skuPrice" if offer.get("priceScale") else "rangePrice"}


def recommended_offers(ids, count, names):
    """Other offers the page recommends, with their pictures."""
    return [{"offerId": ids.digits(12), "subject": names[i % len(names)] + "批发", "price": f"{ids.rng.randint(2, 40)}.{ids.pick(['00', '50', '80'])}",
             "imgUrl": ids.cbu_picture("22" + ids.digits(11), ids.owner_code()), "bookedCount": str(ids.rng.randint(10, 9000)),
             "trackInfo": js_json({"scm": f"1007.{ids.digits(5)}.{ids.digits(6)}.0", "pvid": ids.hexes(32)})} for i in range(count)]


def context_result(offer, ids, recommend_count):
    v = offer["video"]
    data = {
        "gallery": {"componentType": "@ali/tdmod-od-pc-offer-gallery",
                    "fields": {"offerImgList": offer["gallery"], "searchImageURI": offer["searchImage"], "mainImageRatio": "1:1",
                               "video": {"videoId": v["id"], "videoUrl": v["url"], "coverUrl": v["cover"], "title": "产品视频"}}},
        "productTitle": {"componentType": "@ali/tdmod-od-pc-offer-title", "fields": {"title": offer["title"], "saleNum": "3000+"}},
        "mainPrice": {"componentType": "@ali/tdmod-od-pc-offer-price",
                      "fields": {"priceModel": {"currentPrices": offer["currentPrices"], "priceDisplayType": "ladderPrice", "unit": "个"},
                                 "minOrderQuantity": offer["currentPrices"][0]["beginAmount"]}},
        "productAttributes": {"componentType": "@ali/tdmod-od-pc-attribute-new",
                              "fields": {"attributes": [{"name": n, "value": val} for n, val in offer["attributes"]]}},
        "description": {"componentType": "@ali/tdmod-od-pc-offer-description",
                        "fields": {"detailUrl": offer["detailUrl"], "offerId": offer["offerId"]}},
        "logistics": {"componentType": "@ali/tdmod-od-pc-offer-logistics",
                      "fields": {"location": offer["location"], "deliveryFee": "运费 ¥4.00起", "deliveryTime": "48小时发货"}},
        "shopNavigation": {"componentType": "@ali/tdmod-od-pc-shop-navigation",
                           "fields": {"companyName": offer["companyName"], "loginId": offer["loginId"], "memberId": offer["memberId"],
                                      "userId": offer["userId"], "shopLogo": ids.cbu_picture(offer["userId"], ids.owner_code()),
                                      "shopUrl": f"https://shop{ids.digits(8)}.1688.com"}},
        "recommend": {"componentType": "@ali/tdmod-od-pc-recommend", "fields": {"offers": recommended_offers(ids, recommend_count, offer["related"])}},
    }
    glob = {"globalData": {"skuModel": sku_model(offer, ids),
                           "tempModel": {"offerId": offer["offerId"], "offerTitle": offer["title"], "sellerUserId": offer["userId"],
                                         "sellerLoginId": offer["loginId"], "sellerMemberId": offer["memberId"],
                                         "companyName": offer["companyName"], "offerUnit": "个"},
                           "trackInfo": {"pageId": ids.hexes(16), "bizType": "cbu_od_pc"}}}
    return {"result": {"success": True, "code": 200, "msg": "", "data": data, "global": glob}}


def init_data(offer, ids, recommend_count):
    """window.__INIT_DATA: components keyed by their ids, and globalData."""
    comps = [("@ali/tdmod-od-gyp-pc-main-pic", {"offerImgList": offer["gallery"], "video": None}),
             ("@ali/tdmod-od-pc-offer-title", {"title": offer["title"]}),
             ("@ali/tdmod-od-pc-offer-price", {"priceModel": {"currentPrices": offer["currentPrices"], "priceDisplayType": "skuPrice",
                                                              "skuPriceScale": offer["priceScale"]}}),
             ("@ali/tdmod-od-pc-attribute-new", {"attributes": [{"name": n, "value": val} for n, val in offer["attributes"]]}),
             ("@ali/tdmod-od-pc-offer-description", {"detailUrl": offer["detailUrl"]}),
             ("@ali/tdmod-od-pc-recommend", {"offers": recommended_offers(ids, recommend_count, offer["related"])})]
    data = {str(1081181309101 + 287 * i): {"componentType": t, "data": d} for i, (t, d) in enumerate(comps)}
    images = [{"fullPathImageURI": g, "imageURI": g.split("cbu01.alicdn.com/")[1],
               "size310x310ImageURI": g[:-len(".jpg")] + ".310x310.jpg", "searchImageURI": g[:-len(".jpg")] + ".search.jpg"}
              for g in offer["gallery"]]
    return {"data": data,
            "globalData": {"skuModel": sku_model(offer, ids), "images": images,
                           "tempModel": {"offerId": offer["offerId"], "offerTitle": offer["title"], "sellerUserId": offer["userId"],
                                         "sellerLoginId": offer["loginId"], "sellerMemberId": offer["memberId"],
                                         "companyName": offer["companyName"]}}}
