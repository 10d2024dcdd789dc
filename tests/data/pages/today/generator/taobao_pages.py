"""Taobao's and Tmall's pc detail pages of 2026: as the browser shows them
(rendered, with the description scrolled into view), as the server sends
them, as "Save page" keeps them, and the item data API's answer."""

import re

import furniture as fu
from common import dom_attr, dom_text, server_attr
from taobao_data import ice_script

SPACER = "//g.alicdn.com/s.gif"


def main_area(item, st, with_video=True):
    """The gallery, title, price and sale properties as the page's script renders them."""
    g = item["gallery"]
    thumbs = "".join(f'<li class="{st.cls("PicGallery", "thumbnail")}{" " + st.cls("PicGallery", "active") if i == 0 else ""}">'
                     f'{fu.img(p + "_q50.jpg_.webp", cls=st.cls("PicGallery", "thumbnailPic"))}</li>' for i, p in enumerate(g))
    video = ""
    if with_video and item["video"]:
        v = item["video"]
        video = (f'<div class="{st.cls("Video", "root")}"><video class="{st.cls("Video", "content")}" src="{v["url"]}" '
                 f'poster="{v["cover"]}" preload="none" playsinline=""></video>'
                 f'{fu.img(v["cover"] + "_q50.jpg_.webp", cls=st.cls("Video", "icon"))}</div>')
    gallery = (f'<div class="{st.cls("PicGallery", "root")}"><div class="{st.cls("PicGallery", "mainPicWrap")}">'
               f'{fu.img(g[0] + "_.webp", cls=st.cls("MainPic", "img"))}<div class="{st.cls("MainPic", "mask")}">'
               f'{fu.img(g[0] + "_460x460q90.jpg", cls=st.cls("MainPic", "thumbnail"))}</div></div>{video}'
               f'<ul class="{st.cls("PicGallery", "list")}">{thumbs}</ul></div>')
    subtitle = f'<div class="{st.cls("ItemHeader", "subTitle")}">{dom_text(item["subtitle"])}</div>' if item["subtitle"] else ""
    header = (f'<div class="{st.cls("ItemHeader", "root")}"><h1 class="{st.cls("ItemHeader", "mainTitle")}">{dom_text(item["title"])}</h1>'
              f'{subtitle}<div class="{st.cls("ItemHeader", "count")}">已售 300+</div></div>')
    extra = ""
    if item["extraPrice"]:
        extra = (f'<div class="{st.cls("Price", "row")}"><span class="{st.cls("Price", "label")}">券后</span>'
                 f'<span class="{st.cls("Price", "unit")}">￥</span><span class="{st.cls("Price", "priceText")}">{item["extraPrice"]}</span>'
                 f'<span class="{st.cls("Coupon", "tag")}">店铺券满100减10</span></div>')
    price = (f'<div class="{st.cls("Price", "root")}">{extra}<div class="{st.cls("Price", "row")}">'
             f'<span class="{st.cls("Price", "label")}">{"优惠前" if item["extraPrice"] else "价格"}</span>'
             f'<span class="{st.cls("Price", "unit")}">￥</span><span class="{st.cls("Price", "priceText")}">{item["price"]}</span></div></div>')
    rows = []
    for p in item["props"]:
        values = []
        for v in p["values"]:
            pic = fu.img(v["image"] + "_q50.jpg_.webp", cls=st.cls("SkuContent", "img")) if v.get("image") else ""
            values.append(f'<div class="{st.cls("SkuContent", "value")}" data-vid="{v["vid"]}" title="{dom_attr(v["name"])}">'
                          f'{pic}<span class="{st.cls("SkuContent", "text")}">{dom_text(v["name"])}</span></div>')
        rows.append(f'<div class="{st.cls("SkuContent", "row")}"><span class="{st.cls("SkuContent", "label")}">{dom_text(p["name"])}</span>'
                    f'<div class="{st.cls("SkuContent", "content")}">{"".join(values)}</div></div>')
    sku = (f'<div class="{st.cls("SkuContent", "root")}">{"".join(rows)}<div class="{st.cls("SkuContent", "row")}">'
           f'<span class="{st.cls("SkuContent", "label")}">数量</span><input class="{st.cls("SkuContent", "count")}" value="1"></div></div>')
    delivery = (f'<div class="{st.cls("Delivery", "root")}"><span class="{st.cls("Delivery", "label")}">发货</span>'
                f'<span>{dom_text(item["from"])}</span><span>至 北京市 朝阳区</span><span>快递: 免运费</span><span>48小时内发货</span></div>')
    actions = (f'<div class="{st.cls("Actions", "root")}"><button class="{st.cls("Actions", "btn")}">领券购买</button>'
               f'<button class="{st.cls("Actions", "btn")}">加入购物车</button></div>')
    return (f'<div class="{st.cls("PicGallery", "wrap")}">{gallery}<div class="{st.cls("ItemHeader", "wrap")}">'
            f'{header}{price}{delivery}{sku}{actions}</div></div>')


def params_area(item, st):
    rows = "".join(f'<div class="{st.cls("Params", "item")}"><span class="{st.cls("Params", "title")}">{dom_text(t)}</span>'
                   f'<span class="{st.cls("Params", "value")}">{dom_text(" ".join(texts))}</span></div>'
                   for t, texts in item["baseProps"])
    return f'<div class="{st.cls("Params", "root")}" id="nav-params"><h3 class="{st.cls("Params", "header")}">参数信息</h3>{rows}</div>'


def description(item, ids, loaded):
    """The description as it shows once scrolled into view: the first `loaded`
    pictures lazy-loaded already, the rest still waiting on the spacer."""
    blocks = []
    texts = item["descriptionText"]
    for i, pic in enumerate(item["description"]):
        if i < len(texts):
            blocks.append(f'<div class="descV8-richtext"><p><span style="font-size: 16px; color: rgb(51, 51, 51);">'
                          f'{dom_text(texts[i])}</span></p></div>')
        if i < loaded:
            image = f'<img data-src="{pic}" src="{pic}_.webp" class="descV8-singleImage-image lazyloaded" style="width: 750px;">'
        else:
            image = f'<img data-src="{pic}" src="{SPACER}" class="descV8-singleImage-image lazyload">'
        if i == len(item["description"]) - 1:
            href = f"https://{item['host']}/item.htm?id={ids.digits(12)}&amp;spm=a21n57.1.desc.link"
            image = f'<a href="{href}" target="_blank">{image}</a>'
        blocks.append(f'<div class="descV8-singleImage">{image}</div>')
    return (f'<div id="imageTextInfo-content" class="desc-root"><div class="descV8-container" style="width: 750px;">'
            f'{"".join(blocks)}</div></div>')


def head(item, css, page_title, esc, stylesheet):
    canonical = f"https://{item['host']}/item.htm?id={item['itemId']}"
    keywords = "淘宝,掏宝,网上购物,C2C,在线交易,交易市场,网上交易,网上买,网上卖,购物网站,团购,安全购物,电子商务,放心买,网店,一口价"
    summary = f"{item['title']} 欢迎前来{item['shopName']}选购 - 品牌/型号见参数信息，店铺's 新品"
    return (f'<head><meta charset="utf-8"><meta http-equiv="X-UA-Compatible" content="IE=edge,chrome=1">'
            f'<meta name="data-spm" content="a21n57"><meta name="spm-id" content="a21n57.1">'
            f'<title>{dom_text(page_title)}</title><meta name="keywords" content="{esc(keywords)}">'
            f'<meta name="description" content="{esc(summary)}"><link rel="canonical" href="{canonical}">'
            f'<link rel="dns-prefetch" href="//g.alicdn.com"><link rel="dns-prefetch" href="//img.alicdn.com">'
            f'<link rel="dns-prefetch" href="//gw.alicdn.com"><link rel="stylesheet" href="{stylesheet}">'
            f'<style>{css}</style></head>')


def rendered_page(item, ids, st, context_json, wrapper, page_title, site, css_bytes, tiles, loaded, icons):
    """The page as the browser shows it after its scripts ran and the
    description was scrolled into view (document.documentElement.outerHTML)."""
    nav, _ = fu.taobao_site_nav(ids, st, site)
    background = ids.site_picture(1920, 520, "jpg")
    header, _ = fu.taobao_header(ids, st, item["shopName"], item["shopIcon"], background)
    guar, _ = fu.guarantees(ids, st, ["7天无理由退货", "退货宝", "极速退款", "假一赔四", "正品保障"])
    rate, _ = fu.reviews(ids, st, item["reviewSku"])
    ban, ban_pics = fu.banners(ids, st)
    rec, rec_pics = fu.recommend_tiles(ids, st, "看了又看", tiles, item["host"])
    shop_rec, _ = fu.recommend_tiles(ids, st, "店铺推荐", 12, item["host"])
    guess, _ = fu.recommend_tiles(ids, st, "猜你喜欢", tiles, item["host"])
    tools, tool_pics = fu.toolbar(ids, st)
    foot, _ = fu.taobao_footer(ids, st, site)
    tabs = (f'<div class="{st.cls("Tabs", "root")}"><span class="{st.cls("Tabs", "item")} {st.cls("Tabs", "active")}">用户评价</span>'
            f'<span class="{st.cls("Tabs", "item")}">参数信息</span><span class="{st.cls("Tabs", "item")}">图文详情</span></div>')
    body = (f'<body data-spm="1" class="{st.cls("Header", "container")}">{fu.svg_sprite(ids, icons)}{nav}<div id="ice-container">{header}'
            f'<div class="{st.cls("Header", "wrap")}">{main_area(item, st)}{guar}{tabs}{rate}{params_area(item, st)}'
            f'<div class="{st.cls("Desc", "root")}" id="nav-desc"><h3 class="{st.cls("Desc", "header")}">图文详情</h3>'
            f'{description(item, ids, loaded)}</div>{shop_rec}{ban}{rec}{guess}</div></div>{tools}{foot}'
            f'{ice_script(context_json, wrapper)}{fu.page_scripts(ids, item["itemId"], item["sellerId"])}</body>')
    css = st.sheet(css_bytes)
    html = (f'<html lang="zh-CN">'
            f'{head(item, css, page_title, dom_attr, "https://g.alicdn.com/code/npm/@ali/pcdetail-main/2.8.104/index.css")}{body}</html>')
    furniture = {"toolbarIcon": tool_pics[2], "banner": ban_pics[0], "recommendTile": rec_pics[0], "background": background}
    return html, furniture


def server_page(item, ids, st, context_json, wrapper, page_title, site, css_bytes, icons):
    """The page as the server sends it to a browser with its cookies: the
    data, the furniture and the first screen, no description."""
    nav, _ = fu.taobao_site_nav(ids, st, site)
    background = ids.site_picture(1920, 520, "jpg")
    header, _ = fu.taobao_header(ids, st, item["shopName"], item["shopIcon"], background)
    tools, tool_pics = fu.toolbar(ids, st)
    foot, _ = fu.taobao_footer(ids, st, site)
    share = f"https://{item['host']}/item.htm?id={item['itemId']}&ft=t&share_from='pc'"
    body = (f'<body data-spm="1">{fu.svg_sprite(ids, icons)}{nav}<div id="ice-container">{header}<div class="{st.cls("Header", "wrap")}">'
            f'{main_area(item, st, with_video=False)}<div class="{st.cls("Desc", "root")}" id="nav-desc" data-share="{server_attr(share)}">'
            f'<div id="imageTextInfo-content" class="desc-root"></div><div class="{st.cls("Desc", "more")}">加载中...</div></div>'
            f'<div class="{st.cls("Recommend", "root")}" data-module="recommend"></div></div></div>{tools}{foot}'
            f'{ice_script(context_json, wrapper)}{fu.page_scripts(ids, item["itemId"], item["sellerId"])}</body>')
    css = st.sheet(css_bytes)
    html = (f'<!DOCTYPE html><html lang="zh-CN">'
            f'{head(item, css, page_title, server_attr, "https://g.alicdn.com/code/npm/@ali/pcdetail-main/2.8.104/index.css")}{body}</html>')
    return html, {"toolbarIcon": tool_pics[0], "background": background}


def saved_page(html, address, title):
    """What the browser's "Save page" (complete) writes for a shown page: the
    mark of the web, and every picture, style sheet and script it saved
    pointed at its copy in the folder beside the page."""
    folder = "./" + re.sub(r'[\\/:*?"<>|]', "_", title) + "_files/"

    def local(match):
        name = match.group(2).split("?")[0].rsplit("/", 1)[-1]
        return match.group(1) + folder + name + match.group(3)

    html = re.sub(r'(<img[^>]*?\ssrc=")([^"]+)(")', local, html)
    html = re.sub(r'(<script[^>]*?\ssrc=")([^"]+)(")', local, html)
    html = re.sub(r'(<link rel="stylesheet" href=")([^"]+)(")', local, html)
    return f"<!DOCTYPE html>\n<!-- saved from url=({len(address):04d}){address} -->\n{html}"


def lowest_price(price_text):
    return price_text.split("-")[0]


def expect(item, form, description_pictures, not_on_the_list):
    return {
        "form": form,
        "itemId": item["itemId"],
        "title": item["title"],
        "subtitle": item["subtitle"],
        "gallery": item["gallery"],
        "videos": [item["video"]["url"]] if item["video"] else [],
        "swatches": [{"property": f"{p['pid']}:{v['vid']}", "propertyName": p["name"], "name": v["name"],
                      "picture": v.get("image")} for p in item["props"] for v in p["values"]],
        "description": {"pictures": description_pictures, "document": None},
        "price": lowest_price(item["price"]),
        "properties": [[t, " ".join(texts)] for t, texts in item["baseProps"]],
        "skus": [{"key": s["propPath"], "price": s["price"], "stock": s["quantity"]} for s in item["skus"]],
        "seller": {"nick": item["sellerNick"], "shopName": item["shopName"], "sellerId": item["sellerId"]},
        "notOnTheList": not_on_the_list,
    }
