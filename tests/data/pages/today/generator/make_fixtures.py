"""Writes the fixtures of today's item pages into the folder above this one,
each with its .expect.json, and checks that every page holds what its
.expect.json says it does. The same bytes on every run:

    python3 tests/data/pages/today/generator/make_fixtures.py
"""

import json
import os
import re

import alibaba_data as ad
import alibaba_pages as ap
import taobao_data as td
import taobao_pages as tp
from common import Ids, js_json, js_json_escaped, write_expect, write_text
from furniture import Styles
from taobao_items import api_item, taobao_item, tmall_item

OUT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def rate_picture(res):
    return next(p for r in res["componentsVO"]["rateVO"]["group"]["items"] for p in r["pics"])


def item_and_context(seed, make_item, title_suffix, texts):
    """An item, the <title> of its page and the data the page carries."""
    ids = Ids(seed)
    item = make_item(ids)
    title = item["title"] + title_suffix
    context = td.ice_context(item, ids, title, texts)
    return item, title, context, context["loaderData"]["home"]["data"]["res"]


def taobao_pages():
    item, title, context, res = item_and_context(2601, taobao_item, "-淘宝网", 2700)

    html, fur = tp.rendered_page(item, Ids(2602), Styles(Ids(2603)), js_json(context), "merge", title, "淘宝网",
                                 230_000, 48, 5, 260)
    yield "taobao_rendered.html", html, tp.expect(item, "taobao-data", item["description"], [
        fur["toolbarIcon"], fur["banner"], fur["recommendTile"], fur["background"], item["video"]["cover"],
        item["description"][0], item["shopIcon"], rate_picture(res)])

    html, fur = tp.server_page(item, Ids(2604), Styles(Ids(2605)), js_json_escaped(context), "assign", title, "淘宝网", 120_000, 80)
    yield "taobao_server.html", html, tp.expect(item, "taobao-data", [], [
        fur["toolbarIcon"], fur["background"], item["video"]["cover"], item["shopIcon"], rate_picture(res)])


def tmall_page():
    item, title, context, res = item_and_context(2611, tmall_item, "-tmall.com天猫", 1200)
    html, fur = tp.rendered_page(item, Ids(2612), Styles(Ids(2613)), js_json_escaped(context), "merge", title, "天猫",
                                 150_000, 30, 7, 180)
    address = f"https://detail.tmall.com/item.htm?id={item['itemId']}&skuId={item['skus'][0]['skuId']}"
    html = tp.saved_page(html, address, title)
    saved_banner = next(m for m in re.findall(r'<img src="(\./[^"]+)"', html) if "tps-1190" in m)
    yield "tmall_rendered.html", html, tp.expect(item, "tmall-data", item["description"], [
        fur["background"], saved_banner, item["description"][0], item["shopIcon"], rate_picture(res)])


def offer_pages():
    ids = Ids(2621)
    offer = ad.context_offer(ids)
    result = ad.context_result(offer, ids, 240)
    html, fur = ap.rendered_page(offer, Ids(2622), Styles(Ids(2623)), js_json(result), 200_000, 48, 200)
    shop_logo = result["result"]["data"]["shopNavigation"]["fields"]["shopLogo"]
    yield "offer_1688_rendered.html", html, ap.expect(offer, offer["description"], offer["detailUrl"], [
        fur["toolbarIcon"], fur["banner"], offer["searchImage"], offer["video"]["cover"], fur["recommendTile"],
        offer["description"][0], shop_logo])
    yield "offer_1688_description.js", ap.description_document(offer), ap.description_expect(offer)

    ids = Ids(2631)
    offer = ad.init_data_offer(ids)
    data = ad.init_data(offer, ids, 20)
    html, fur = ap.server_page(offer, Ids(2632), Styles(Ids(2633)), js_json(data), 40_000)
    recommended = next(c["data"]["offers"][0]["imgUrl"] for c in data["data"].values() if "offers" in c["data"])
    yield "offer_1688_init_data.html", html, ap.expect(offer, [], offer["detailUrl"], [
        fur["toolbarIcon"], offer["searchImage"], data["globalData"]["images"][1]["size310x310ImageURI"], recommended])


def api_answer():
    ids = Ids(2641)
    item = api_item(ids)
    res = td.res(item, ids)
    text = "mtopjsonp3(" + js_json({"api": "mtop.taobao.pcdetail.data.get", "data": res, "ret": ["SUCCESS::调用成功"],
                                    "v": "1.0"}) + ")"
    yield "pcdetail_api.json", text, tp.expect(item, "taobao-data", [], [
        item["shopIcon"], res["seller"]["startsIcon"], rate_picture(res), res["componentsVO"]["payVO"]["payConfigList"][0]["icon"]])


# --- checks: each page holds what its .expect.json says --------------------------------------------

def embedded_object(text, marker):
    """The JSON object that follows `marker` in a page, decoded."""
    start = text.index("{", text.index(marker) + len(marker))
    depth, i, in_string = 0, start, False
    while True:
        c = text[i]
        if in_string:
            if c == "\\":
                i += 1
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
        elif c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return json.loads(text[start:i + 1])
        i += 1


def in_page(text, address):
    return address in text or address.replace("/", "\\u002F") in text


def check_taobao(text, expect, marker):
    outer = embedded_object(text, marker)
    res = outer["data"] if "api" in outer else outer["loaderData"]["home"]["data"]["res"]
    item = res["item"]
    assert item["itemId"] == expect["itemId"] and item["title"] == expect["title"]
    assert item["images"] == expect["gallery"] == res["componentsVO"]["headImageVO"]["images"]
    assert [v["url"] for v in item["videos"]] == expect["videos"]
    swatches = [{"property": f"{p['pid']}:{v['vid']}", "propertyName": p["name"], "name": v["name"], "picture": v.get("image")}
                for p in res["skuBase"]["props"] for v in p["values"]]
    assert swatches == expect["swatches"]
    assert res["componentsVO"]["priceVO"]["price"]["priceText"].split("-")[0] == expect["price"]
    base = next(i for i in res["componentsVO"]["extensionInfoVO"]["infos"] if i["type"] == "BASE_PROPS")
    assert [[i["title"], " ".join(i["text"])] for i in base["items"]] == expect["properties"]
    info = res["skuCore"]["sku2info"]
    skus = [{"key": s["propPath"], "price": info[s["skuId"]]["price"]["priceText"], "stock": info[s["skuId"]]["quantity"]}
            for s in res["skuBase"]["skus"]]
    assert skus == expect["skus"]
    s = res["seller"]
    assert {"nick": s["sellerNick"], "shopName": s["shopName"], "sellerId": s["sellerId"]} == expect["seller"]
    for pic in expect["description"]["pictures"]:
        assert f'data-src="{pic}"' in text, pic


def check_1688(text, expect, marker):
    obj = embedded_object(text, marker)
    if "result" in obj:
        data, glob = obj["result"]["data"], obj["result"]["global"]["globalData"]
        gallery, title = data["gallery"]["fields"]["offerImgList"], data["productTitle"]["fields"]["title"]
        prices = data["mainPrice"]["fields"]["priceModel"]["currentPrices"]
        detail = data["description"]["fields"]["detailUrl"]
    else:
        comps = {c["componentType"]: c["data"] for c in obj["data"].values()}
        glob = obj["globalData"]
        gallery, title = comps["@ali/tdmod-od-gyp-pc-main-pic"]["offerImgList"], comps["@ali/tdmod-od-pc-offer-title"]["title"]
        prices = comps["@ali/tdmod-od-pc-offer-price"]["priceModel"]["currentPrices"]
        detail = comps["@ali/tdmod-od-pc-offer-description"]["detailUrl"]
    assert gallery == expect["gallery"] and title == expect["title"] and detail == expect["description"]["document"]
    assert min(prices, key=lambda p: float(p["price"]))["price"] == expect["price"]
    model = glob["skuModel"]
    assert [v["name"] for p in model["skuProps"] for v in p["value"]] == [s["name"] for s in expect["swatches"]]
    assert [{"key": k, "price": v.get("price"), "stock": str(v["canBookCount"])} for k, v in model["skuInfoMap"].items()] == expect["skus"]
    assert glob["tempModel"]["sellerUserId"] == expect["seller"]["sellerId"]
    assert f"<title>{expect['title']} - 阿里巴巴</title>" in text
    for pic in expect["description"]["pictures"]:
        assert f'src="{pic}"' in text, pic


def check(name, text, expect):
    if name.endswith(".js"):
        content = json.loads(text[len("var offer_details="):-1])["content"]
        assert re.findall(r'<img[^>]* src="([^"]+)"', content) == expect["description"]["pictures"]
        assert re.findall(r'href="([^"]+)"', content) == expect["links"]
        return
    if expect["form"] == "1688-data":
        check_1688(text, expect, "(window.contextPath, " if "window.context" in text else "window.__INIT_DATA=")
    else:
        check_taobao(text, expect, "var b = " if "var b = " in text else ("__ICE_APP_CONTEXT__=" if "__ICE" in text else "mtopjsonp3("))
    taken = set(expect["gallery"]) | {s["picture"] for s in expect["swatches"]} | set(expect["description"]["pictures"])
    for address in expect["notOnTheList"]:
        assert in_page(text, address), address
        assert address not in set(expect["gallery"]), address
    assert not set(expect["notOnTheList"]) & (taken - set(expect["description"]["pictures"]))
    assert not re.search(r"\bspec(ification)?\b", text, re.I)


def main():
    for fixtures in (taobao_pages(), tmall_page(), offer_pages(), api_answer()):
        for name, text, expect in fixtures:
            check(name, text, expect)
            write_text(os.path.join(OUT, name), text)
            write_expect(os.path.join(OUT, name.rsplit(".", 1)[0] + ".expect.json"), expect)
            print(f"{name}: {len(text.encode('utf-8')):,} bytes")


if __name__ == "__main__":
    main()
