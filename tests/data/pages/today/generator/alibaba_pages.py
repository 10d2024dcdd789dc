"""1688's offer pages of 2026 and before, and the description document."""

import json

import furniture as fu
from common import dom_attr, dom_text, server_attr

TEXTS = ["产品参数 &amp; 使用说明", "尺寸：小号 20×13×8cm / 大号 26×18×10cm", "温馨提示：\"透明\"款为PP磨砂材质 &lt;非玻璃&gt;，轻微色差以实物为准",
         "工厂直供 支持一件代发 &amp; 混批"]


def description_blocks(offer):
    """The description's parts in order: ("text", html), ("img", src, map link or None), ("link", href, src)."""
    blocks = [("text", TEXTS[0])]
    pics = offer["description"]
    for i, pic in enumerate(pics):
        if i == 0:
            blocks.append(("img", pic, offer["links"][0]))
        elif i == len(pics) - 1:
            blocks.append(("link", offer["links"][1], pic))
        else:
            blocks.append(("img", pic, None))
        if i in (5, 11):
            blocks.append(("text", TEXTS[1 if i == 5 else 2]))
    blocks.append(("text", TEXTS[3]))
    return blocks


def description_html(offer, as_source):
    """The description's HTML: as the seller's editor stored it (`as_source`),
    or as a browser serializes it once parsed."""
    amp = (lambda s: s) if as_source else dom_attr
    end = "/>" if as_source else ">"
    nl = "\r\n" if as_source else "\n"
    parts = ['<div id="offer-template-0"></div><div style="width:790px;">']
    for n, b in enumerate(description_blocks(offer)):
        if b[0] == "text":
            parts.append(f'<p style="text-align:center;"><span style="font-size:18px;"><strong>{b[1]}</strong></span></p>')
        elif b[0] == "img":
            mapped = f' usemap="#_sdmap_{n}"' if b[2] else ""
            parts.append(f'<img class="desc-img-loaded" src="{amp(b[1])}"{mapped}{end}')
            if b[2]:
                parts.append(f'<map name="_sdmap_{n}"><area shape="rect" coords="0,0,790,380" href="{amp(b[2])}" target="_blank"{end}</map>')
        else:
            parts.append(f'<p><a href="{amp(b[1])}" target="_blank"><img class="desc-img-loaded" src="{amp(b[2])}"{end}</a></p>')
        parts.append(nl)
    parts.append("</div>")
    return "".join(parts)


def description_document(offer):
    """The answer of the offer's detailUrl: a script that hands over the description's HTML."""
    return "var offer_details=" + json.dumps({"content": description_html(offer, True)}, ensure_ascii=False, separators=(",", ":")) + ";"


def site_nav(ids, st):
    pictures = [ids.site_picture(104, 36), ids.site_picture(32, 32), ids.site_picture(32, 32), ids.tfs_picture(120, 120)]
    links = ["1688首页", "采购中心", "我的阿里", "进货单", "消息", "商家中心", "客户服务", "网站导航"]
    html = (f'<div id="alibar" class="{st.cls("SiteNav", "root")}"><div class="{st.cls("SiteNav", "wrap")}">'
            f'<span>你好，请<a href="https://login.1688.com/member/signin.htm?Done=https%3A%2F%2Fdetail.1688.com&amp;from=od">登录</a></span>'
            + "".join(f'<a class="{st.cls("SiteNav", "item")}" href="https://www.1688.com/?spm=a261y.7663282.0.{i}&amp;from=od">{t}</a>'
                      for i, t in enumerate(links))
            + "".join(fu.img(p, cls=st.cls("SiteNav", "icon")) for p in pictures) + "</div></div>")
    return html, pictures


def header(ids, st, offer, background):
    logo = ids.site_picture(180, 60)
    camera = ids.site_picture(40, 40)
    shop_logo = ids.cbu_picture(offer["userId"], ids.owner_code())
    html = (f'<div class="{st.cls("Header", "root")}">{fu.img(logo, "阿里巴巴1688", st.cls("Header", "img"))}'
            f'<div class="{st.cls("Search", "root")}"><input class="{st.cls("Search", "text")}" placeholder="搜索货源">'
            f'{fu.img(camera, "搜同款", st.cls("Search", "icon"))}<button>搜索</button></div></div>'
            f'<div class="{st.cls("ShopHeader", "root")}" style="background-image: url(&quot;{background}&quot;);">'
            f'{fu.img(shop_logo, offer["companyName"], st.cls("ShopHeader", "avatar"))}'
            f'<span class="{st.cls("ShopHeader", "name")}">{dom_text(offer["companyName"])}</span>'
            f'<span class="{st.cls("ShopHeader", "tag")}">实力商家</span><span>诚信通 8年</span></div>')
    return html, [logo, camera, shop_logo]


def tiles(ids, st, count):
    pictures = []
    items = []
    for i in range(count):
        base = ids.cbu_picture("22" + ids.digits(11), ids.owner_code())
        pic = base if i == 0 else base[:-len(".jpg")] + ".220x220.jpg"
        pictures.append(pic)
        items.append(f'<a class="{st.cls("Recommend", "item")}" href="https://detail.1688.com/offer/{ids.digits(12)}.html?spm=a261y.7663282.rec.{i}&amp;scm=1007.21237">'
                     f'{fu.img(pic, cls=st.cls("Recommend", "thumbnail"))}<div class="{st.cls("Recommend", "title")}">收纳盒批发 {i + 1}</div>'
                     f'<div class="{st.cls("Recommend", "priceText")}">¥{ids.rng.randint(2, 40)}.{ids.pick(["00", "50", "80"])}</div></a>')
    return f'<div class="{st.cls("Recommend", "root")}"><h3>相似货源推荐</h3>{"".join(items)}</div>', pictures


def footer(ids, st):
    pictures = [ids.site_picture(20, 20), ids.tfs_picture(102, 40), ids.site_picture(90, 30)]
    html = (f'<div class="{st.cls("Footer", "root")}"><div><a href="https://rule.1688.com/">规则协议</a><a href="https://page.1688.com/html/privacy.html">隐私权政策</a>'
            f'<a href="https://www.1688.com/about">关于1688</a><a href="https://www.alibabagroup.com/">阿里巴巴集团</a></div>'
            f'{"".join(fu.img(p, cls=st.cls("Footer", "icon")) for p in pictures)}'
            f'<p>© 1999-2026 1688.com 版权所有 增值电信业务经营许可证：浙B2-20070195</p></div>')
    return html, pictures


def main_area(offer, st):
    g = offer["gallery"]
    thumbs = "".join(f'<li class="{st.cls("PicGallery", "thumbnail")}">{fu.img(p[:-len(".jpg")] + ".60x60.jpg", cls=st.cls("PicGallery", "thumbnailPic"))}</li>'
                     for p in g)
    v = offer["video"]
    video = (f'<div class="{st.cls("Video", "root")}"><video src="{v["url"]}" poster="{v["cover"]}" preload="none"></video>'
             f'{fu.img(v["cover"], cls=st.cls("Video", "icon"))}</div>')
    tiers = "".join(f'<div class="{st.cls("Price", "col")}"><span class="{st.cls("Price", "priceText")}">¥{t["price"]}</span>'
                    f'<span class="{st.cls("Price", "desc")}">≥{t["beginAmount"]}个</span></div>' for t in offer["currentPrices"])
    rows = []
    for p in offer["props"]:
        vals = "".join(f'<div class="{st.cls("SkuContent", "value")}" title="{dom_attr(v["name"])}">'
                       + (fu.img(v["imageUrl"][:-len(".jpg")] + ".32x32.jpg", cls=st.cls("SkuContent", "img")) if v.get("imageUrl") else "")
                       + f'<span>{dom_text(v["name"])}</span></div>' for v in p["value"])
        rows.append(f'<div class="{st.cls("SkuContent", "row")}"><span class="{st.cls("SkuContent", "label")}">{dom_text(p["prop"])}</span>{vals}</div>')
    attrs = "".join(f'<tr><th>{dom_text(n)}</th><td>{dom_text(val)}</td></tr>' for n, val in offer["attributes"])
    return (f'<div class="{st.cls("PicGallery", "root")}">{video}<div class="{st.cls("MainPic", "mainPicWrap")}">'
            f'{fu.img(g[0] + "_.webp", cls=st.cls("MainPic", "img"))}</div><ul class="{st.cls("PicGallery", "list")}">{thumbs}</ul></div>'
            f'<div class="{st.cls("ItemHeader", "root")}"><h1 class="{st.cls("ItemHeader", "mainTitle")}">{dom_text(offer["title"])}</h1>'
            f'<div class="{st.cls("Price", "root")}">{tiers}</div><div class="{st.cls("SkuContent", "root")}">{"".join(rows)}</div></div>'
            f'<div class="{st.cls("Params", "root")}"><h3>商品属性</h3><table>{attrs}</table></div>')


def context_script(result_json):
    return ('<script>window.contextPath = "/offer";window.context = (function(b, h) {var c = h || {};'
            'c.contextPath = b;c.pageName = "od_pc";return c;})(window.contextPath, ' + result_json + ');</script>')


def rendered_page(offer, ids, st, result_json, css_bytes, tile_count, icons):
    nav, _ = site_nav(ids, st)
    background = ids.site_picture(1920, 300, "jpg")
    head_html, _ = header(ids, st, offer, background)
    rec, rec_pics = tiles(ids, st, tile_count)
    ban, ban_pics = fu.banners(ids, st)
    tools, tool_pics = fu.toolbar(ids, st)
    foot, _ = footer(ids, st)
    desc = (f'<div id="description" class="{st.cls("Desc", "root")}"><h3>商品详情</h3><div class="html-description">'
            f'<template shadowrootmode="open"><style>img{{max-width:100%;display:block;}}</style>'
            f'{description_html(offer, False)}</template></div></div>')
    share = (f'<div class="{st.cls("Actions", "root")}" style="display: none;">'
             f'{fu.img(offer["searchImage"], cls=st.cls("Actions", "img"))}<span>分享给好友</span></div>')
    title = offer["title"] + " - 阿里巴巴"
    body = (f'<body>{fu.svg_sprite(ids, icons)}{nav}{head_html}<div id="root" class="{st.cls("Header", "wrap")}">{main_area(offer, st)}{share}{ban}{desc}{rec}</div>'
            f'{tools}{foot}<script src="https://g.alicdn.com/??code/npm/@ali/tdmod-od-pc/1.12.6/index.js"></script></body>')
    css = st.sheet(css_bytes)
    html = (f'<html lang="zh-CN"><head><meta charset="utf-8"><title>{dom_text(title)}</title>'
            f'<meta name="keywords" content="{dom_attr(offer["title"])},收纳盒,批发,1688"><meta property="og:image" content="{offer["searchImage"]}">'
            f'<link rel="canonical" href="https://detail.1688.com/offer/{offer["offerId"]}.html">'
            f'<link rel="stylesheet" href="https://g.alicdn.com/code/npm/@ali/tdmod-od-pc/1.12.6/index.css"><style>{css}</style>'
            f'{context_script(result_json)}</head>{body}</html>')
    return html, {"toolbarIcon": tool_pics[1], "banner": ban_pics[0], "recommendTile": rec_pics[0]}


def server_page(offer, ids, st, data_json, css_bytes):
    nav, _ = site_nav(ids, st)
    tools, tool_pics = fu.toolbar(ids, st)
    foot, _ = footer(ids, st)
    title = offer["title"] + " - 阿里巴巴"
    summary = f"{offer['companyName']}主营纯棉T恤/打底衫，{offer['title']}，'一件代发' 48小时发货"
    css = st.sheet(css_bytes)
    html = (f'<!DOCTYPE html><html lang="zh-CN"><head><meta charset="utf-8"><title>{dom_text(title)}</title>'
            f'<meta name="description" content="{server_attr(summary)}">'
            f'<meta property="og:url" content="{server_attr("https://detail.1688.com/offer/" + offer["offerId"] + ".html")}">'
            f'<link rel="stylesheet" href="https://g.alicdn.com/code/npm/@ali/tdmod-od-gyp-pc/0.8.31/index.css"><style>{css}</style></head>'
            f'<body>{nav}<div id="root"><div class="{st.cls("PicGallery", "root")}" data-loading="true"></div>'
            f'<div class="{st.cls("Desc", "root")}" id="description"></div></div>{tools}{foot}'
            f'<script>window.__INIT_DATA={data_json}</script>'
            f'<script src="https://g.alicdn.com/code/npm/@ali/tdmod-od-gyp-pc/0.8.31/index.js"></script></body></html>')
    return html, {"toolbarIcon": tool_pics[3]}


def expect(offer, description_pictures, document, not_on_the_list):
    return {
        "form": "1688-data",
        "itemId": offer["offerId"],
        "title": offer["title"],
        "subtitle": None,
        "gallery": offer["gallery"],
        "videos": [offer["video"]["url"]] if offer["video"] else [],
        "swatches": [{"property": None, "propertyName": p["prop"], "name": v["name"], "picture": v.get("imageUrl")}
                     for p in offer["props"] for v in p["value"]],
        "description": {"pictures": description_pictures, "document": document},
        "price": offer["price"],
        "properties": [[n, val] for n, val in offer["attributes"]],
        "skus": [{"key": s["key"], "price": s["price"], "stock": s["stock"]} for s in offer["skus"]],
        "seller": {"nick": offer["loginId"], "shopName": offer["companyName"], "sellerId": offer["userId"]},
        "notOnTheList": not_on_the_list,
    }


def description_expect(offer):
    return {"form": "1688-description", "description": {"pictures": offer["description"], "document": None},
            "links": offer["links"]}

