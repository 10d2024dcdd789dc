"""The items the Taobao and Tmall fixtures show, as a person reads them off
the page: the truth that each page and its .expect.json are made from."""


def combine(props, prices, subprices, quantities, ids):
    """One SKU per combination of the sale properties' values, in data order."""
    combos = [[]]
    for p in props:
        combos = [c + [(p, v)] for c in combos for v in p["values"]]
    skus = []
    for i, c in enumerate(combos):
        skus.append({"propPath": ";".join(f"{p['pid']}:{v['vid']}" for p, v in c), "skuId": "5" + ids.digits(12),
                     "price": prices[i], "subPrice": subprices[i] if subprices else None, "quantity": quantities[i],
                     "text": ";".join(f"{p['name']}:{v['name']}" for p, v in c)})
    return skus


def taobao_item(ids):
    seller_id = "2215678901234"
    code = ids.owner_code()
    props = [{"pid": "1627207", "name": "颜色分类", "values": [
                 {"vid": "4266701", "name": "雾霾蓝", "image": ids.seller_picture(seller_id, code)},
                 {"vid": "28320", "name": "奶白色", "image": ids.seller_picture(seller_id, code, scheme="")},
                 {"vid": "3232483", "name": "樱花粉", "image": ids.seller_picture(seller_id, code)}]},
             {"pid": "20509", "name": "尺码", "values": [{"vid": "28315", "name": "M"}, {"vid": "28316", "name": "L"}]}]
    skus = combine(props, ["149", "159"] * 3, ["139", "149"] * 3, ["320", "286", "0", "154", "97", "211"], ids)
    return {
        "host": "item.taobao.com", "itemId": "1029384756102",
        "title": "【2026新款】BREEZE冰丝防晒衣女 UPF50+防紫外线长袖外套，轻薄透气连帽防晒服·夏季",
        "subtitle": "冰丝面料 凉感透气 可收纳成小包 送防晒袖套",
        "sellerId": seller_id, "sellerNick": "微风户外小铺", "shopName": "BREEZE微风户外", "shopId": "512345678",
        "sellerType": "C", "shopIcon": f"//img.alicdn.com/imgextra//{ids.hexes(2)}/{ids.hexes(2)}/TB1{ids.chars(24)}.jpg",
        "from": "浙江杭州", "categoryId": "50008901", "rootCategoryId": "16",
        "gallery": [ids.main_picture(seller_id, code), ids.seller_picture(seller_id, code),
                    ids.seller_picture(seller_id, code, scheme=""), ids.seller_picture(seller_id, code),
                    ids.seller_picture(seller_id, code, scheme="")],
        "video": {"url": ids.video(seller_id), "cover": ids.video_cover(), "id": ids.digits(12)},
        "props": props, "skus": skus, "price": "149-159", "extraPrice": "139",
        "description": [ids.seller_picture(seller_id, code, scheme="" if i == 6 else "https:", ext="png" if i == 4 else "jpg")
                        for i in range(8)],
        "baseProps": [("品牌", ["BREEZE/微风"]), ("型号", ["FS-2026"]), ("面料", ["锦纶"]), ("适用场景", ["户外 & 通勤"]),
                      ("颜色分类", ["雾霾蓝", "奶白色", "樱花粉"]), ("尺码", ["M", "L"]), ("上市年份季节", ["2026年夏季"])],
        "reviewSku": [s["text"] for s in skus],
        "reviewTexts": ["收到了，面料手感很好，做工也很细致，和描述的一样。\n穿了一天没有闷热感，推荐购买！",
                        "物流超快，隔天就到了。颜色很正，\"冰丝\"的感觉很明显，夏天出门必备🌞",
                        "第二次买了，给家人也带了一件，尺码按平时穿的选就行。", "包装有点简陋，但衣服本身没问题，折起来很小很方便。",
                        "客服态度很好，换了一次尺码很快就处理了，点赞👍"],
        "questions": [("这款防晒衣透气吗？夏天穿会不会热", "很透气，比普通的外套凉快多了"), ("160斤穿什么码？", "我155斤穿的L，刚好"),
                      ("洗了会不会缩水", "洗了好几次了，没有缩水")],
        "descriptionText": ["面料：锦纶 88% & 氨纶 12%，UPF50+ 检测报告见下图", "尺码建议：身高160cm / 体重100斤 选 M；\"宽松版型\"，介于两码之间选小一码",
                            "洗涤：30℃以下手洗，勿漂白 <不可烘干>"],
    }


def tmall_item(ids):
    seller_id = "2206543210987"
    code = ids.owner_code()
    props = [{"pid": "1627207", "name": "颜色分类", "values": [{"vid": "28341", "name": "曜石黑"}, {"vid": "28320", "name": "珍珠白"}]},
             {"pid": "5919063", "name": "套餐类型", "values": [{"vid": "6536025", "name": "标准版(主机+2刷头)"},
                                                              {"vid": "3266779", "name": "礼盒版(主机+6刷头+旅行盒)"}]}]
    skus = combine(props, ["399", "459"] * 2, ["329", "389"] * 2, ["1520", "864", "733", "402"], ids)
    return {
        "host": "detail.tmall.com", "itemId": "856789012345",
        "title": "澜洁声波电动牙刷成人款 情侣礼盒装 智能感应 续航180天 IPX7防水 LJ-S7",
        "subtitle": None,
        "sellerId": seller_id, "sellerNick": "澜洁个护旗舰店", "shopName": "澜洁个护旗舰店", "shopId": "498765432",
        "sellerType": "B", "shopIcon": f"//img.alicdn.com/imgextra//{ids.hexes(2)}/{ids.hexes(2)}/TB1{ids.chars(24)}.png",
        "from": "广东深圳", "categoryId": "50012445", "rootCategoryId": "50023722",
        "gallery": [ids.main_picture(seller_id, code, scheme=""), ids.seller_picture(seller_id, code, scheme=""),
                    ids.seller_picture(seller_id, code, ext="png"), ids.seller_picture(seller_id, code, scheme=""),
                    ids.seller_picture(seller_id, code)],
        "video": None,
        "props": props, "skus": skus, "price": "399-459", "extraPrice": "329",
        "description": [ids.seller_picture(seller_id, code, scheme="" if i == 2 else "https:") for i in range(9)],
        "baseProps": [("品牌", ["澜洁/LANJIE"]), ("型号", ["LJ-S7"]), ("刷头数量", ["2个"]), ("充电方式", ["USB充电"]),
                      ("防水等级", ["IPX7"]), ("适用人群", ["成人"])],
        "reviewSku": [s["text"] for s in skus],
        "reviewTexts": ["刷得很干净，震动不会麻，充一次电用了快两个月了", "礼盒包装很精美，送人很合适",
                        "声音比之前用的小很多，五种模式够用了👍", "客服说刷头三个月换一次，已经回购刷头了", "颜值高，白色很好看"],
        "questions": [("刷头通用吗？", "只能用澜洁自己的刷头"), ("可以带上飞机吗", "可以，带了旅行盒很方便"),
                      ("牙龈敏感能用吗", "有敏感模式，我用着不出血")],
        "descriptionText": ["声波震动 42000次/分钟 & 5种清洁模式", "\"智能感应\"：拿起即开，放下30秒自动关机", "IPX7级防水 <可整机水洗>"],
    }


def api_item(ids):
    seller_id = "2208765432109"
    code = ids.owner_code()
    props = [{"pid": "1627207", "name": "颜色分类", "values": [
        {"vid": "28341", "name": "黑色", "image": ids.seller_picture(seller_id, code, scheme="")},
        {"vid": "3232480", "name": "焦糖色", "image": ids.seller_picture(seller_id, code)},
        {"vid": "28326", "name": "酒红色", "image": ids.seller_picture(seller_id, code, scheme="")}]}]
    skus = combine(props, ["89"] * 3, None, ["58", "132", "17"], ids)
    return {
        "host": "item.taobao.com", "itemId": "781234509876",
        "title": "复古腋下包女2026新款小众设计单肩斜挎包 法棍包",
        "subtitle": "头层牛皮 可调节肩带",
        "sellerId": seller_id, "sellerNick": "tb0923856_2019", "shopName": "森屿包包工作室", "shopId": "301234567",
        "sellerType": "C", "shopIcon": f"//img.alicdn.com/imgextra//{ids.hexes(2)}/{ids.hexes(2)}/TB1{ids.chars(24)}.jpg",
        "from": "广东广州", "categoryId": "50012010", "rootCategoryId": "50006842",
        "gallery": [ids.main_picture(seller_id, code, scheme=""), ids.seller_picture(seller_id, code, scheme=""),
                    ids.seller_picture(seller_id, code, scheme=""), ids.seller_picture(seller_id, code),
                    ids.seller_picture(seller_id, code, scheme="")],
        "video": None,
        "props": props, "skus": skus, "price": "89", "extraPrice": None, "description": [],
        "baseProps": [("品牌", ["森屿"]), ("型号", ["SY-2026-08"]), ("质地", ["牛皮"]), ("箱包尺寸", ["中"])],
        "reviewSku": [s["text"] for s in skus],
        "reviewTexts": ["皮质很软，容量比想象的大", "颜色很正，焦糖色很显白", "五金件有质感，肩带可以调", "小众不撞包，喜欢", "发货快"],
        "questions": [("能放下手机吗", "可以，还能放个充电宝"), ("会掉色吗", "用了一个月没有掉色")],
        "descriptionText": [],
    }
