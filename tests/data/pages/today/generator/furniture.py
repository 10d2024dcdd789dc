"""What surrounds an item on a page: the sites' style sheets, bars, icons,
banners, tiles of other items, reviews and footers. Each piece gives its HTML
and names a few of its picture addresses that are not the item's."""

from common import dom_attr, dom_text

COMPONENTS = ["SiteNav", "Header", "Search", "ShopHeader", "PicGallery", "MainPic", "Video", "ItemHeader",
              "Price", "Coupon", "Delivery", "SkuContent", "Actions", "Guarantee", "Tabs", "Params", "Desc",
              "Recommend", "Rate", "StoreCard", "Toolbar", "Footer", "AskAll", "Banner"]
ELEMENTS = ["root", "wrap", "container", "title", "mainTitle", "subTitle", "text", "item", "itemWrap", "icon",
            "img", "thumbnail", "thumbnailPic", "mainPicWrap", "active", "disabled", "label", "value", "content",
            "header", "footer", "row", "col", "btn", "btnText", "tag", "priceText", "unit", "desc", "list",
            "more", "mask", "arrow", "left", "right", "name", "count", "avatar", "pics", "link"]
DECLARATIONS = ["display:flex", "display:block", "display:inline-block", "display:none", "position:relative",
                "position:absolute", "align-items:center", "justify-content:space-between", "flex:1",
                "flex-wrap:wrap", "overflow:hidden", "text-overflow:ellipsis", "white-space:nowrap",
                "font-size:12px", "font-size:14px", "font-size:16px", "font-size:20px", "font-weight:600",
                "line-height:20px", "line-height:1.5", "color:#11192d", "color:#ff5000", "color:#7c889c",
                "color:#fff", "background:#fff", "background:#f5f6f8", "background-color:#ff5000",
                "border:1px solid #e5e5e5", "border-radius:8px", "border-radius:12px", "margin:0 auto",
                "margin-top:12px", "margin-left:8px", "padding:0 12px", "padding:16px 24px", "width:100%",
                "width:1190px", "height:40px", "height:100%", "cursor:pointer", "z-index:10",
                "transition:all .2s ease", "box-sizing:border-box", "opacity:.8", "object-fit:cover"]


class Styles:
    """CSS-module class names ("PicGallery--thumbnailPic--1spSzep") and the
    sheet that defines them."""

    def __init__(self, ids):
        self.ids = ids
        self.names = {}

    def cls(self, component, element):
        key = (component, element)
        if key not in self.names:
            self.names[key] = f"{component}--{element}--{self.ids.chars(7)}"
        return self.names[key]

    def sheet(self, target_bytes):
        for c in COMPONENTS:
            for e in ELEMENTS:
                self.cls(c, e)
        rules = []
        size = 0
        names = list(self.names.values())
        i = 0
        while size < target_bytes:
            name = names[i % len(names)]
            decls = ";".join(self.ids.rng.sample(DECLARATIONS, self.ids.rng.randint(2, 7)))
            if i >= len(names):
                rule = f"@media (max-width:{self.ids.pick(['1440', '1280', '1024'])}px){{.{name}{{{decls}}}}}"
            else:
                rule = f".{name}{{{decls}}}"
            rules.append(rule)
            size += len(rule)
            i += 1
        return "".join(rules)


def img(src, alt="", cls="", extra="", esc=dom_attr):
    parts = [f'<img src="{esc(src)}"']
    if alt:
        parts.append(f' alt="{esc(alt)}"')
    if cls:
        parts.append(f' class="{cls}"')
    if extra:
        parts.append(" " + extra)
    return "".join(parts) + ">"


OTHER_ITEM_TITLES = [
    "冰丝防晒袖套女夏季薄款防紫外线手袖", "户外速干T恤男短袖运动透气跑步上衣", "遮阳帽女夏季大檐防晒帽可折叠",
    "防晒口罩女全脸防紫外线冰丝护眼角", "轻薄皮肤衣男款夏季超薄透气外套", "儿童防晒衣男童女童夏季薄款外套",
    "UPF50+防晒披肩女夏季开车防晒衫", "运动短裤女夏季宽松速干跑步健身裤", "冰袖男女夏季开车骑行防晒套袖",
    "渔夫帽女夏季防晒遮阳帽日系百搭", "速干长裤女夏季薄款户外登山裤", "防晒手套女夏季薄款冰丝开车",
    "防晒衣女短款夏季2026新款小个子", "连帽防晒服情侣款户外钓鱼服", "冰丝阔腿裤女夏季垂感休闲长裤",
    "纯棉短袖T恤女夏季宽松百搭上衣", "户外徒步鞋女轻便透气防滑登山鞋", "大容量托特包女通勤帆布包",
    "太阳镜女防紫外线偏光墨镜开车专用", "便携折叠晴雨伞太阳伞防晒遮阳",
]


LAZY = 'loading="lazy"'


def tile_picture(ids, i):
    """A tile's picture: another seller's item picture, in a thumbnail size."""
    other = "22" + ids.digits(11)
    code = ids.owner_code()
    if i % 3 == 0:
        return f"//img.alicdn.com/bao/uploaded/i{ids.rng.randint(1, 4)}/{other}/{ids.o1cn(code)}_!!0-item_pic.jpg_460x460q90.jpg_.webp"
    if i % 3 == 1:
        return ids.seller_picture(other, code) + "_300x300q90.jpg_.webp"
    return ids.seller_picture(other, code) + "_q50.jpg_.webp"


def taobao_site_nav(ids, st, site):
    cart = ids.site_picture(32, 32)
    home = ("天猫首页", "https://www.tmall.com/") if site == "天猫" else ("淘宝网首页", "https://www.taobao.com/")
    greeting = "喵，欢迎来天猫" if site == "天猫" else "中国大陆"
    links = [home, ("我的淘宝", "https://i.taobao.com/my_itaobao"),
             ("购物车", "https://cart.taobao.com/cart.htm?from=mini&ad_id=&am_id=&cm_id=&pm_id=1501036000a02c5c3739"),
             ("收藏夹", "https://shoucang.taobao.com/item_collect.htm"),
             ("免费开店", "https://www.taobao.com/markets/qnww/portal-group/wd"),
             ("千牛卖家中心", "https://myseller.taobao.com/home.htm"),
             ("联系客服", "https://consumerservice.taobao.com/"), ("网站导航", "https://www.taobao.com/tbhome/page/sitemap")]
    items = "".join(f'<li class="{st.cls("SiteNav", "item")}"><a href="{dom_attr(u)}" target="_top">{dom_text(t)}</a></li>'
                    for t, u in links)
    pictures = [cart, ids.site_picture(32, 32), ids.site_picture(24, 24), ids.tfs_picture(100, 100),
                ids.site_picture(48, 48), ids.site_picture(36, 36)]
    icons = "".join(img(p, cls=st.cls("SiteNav", "icon")) for p in pictures)
    html = (f'<div id="J_SiteNav" class="site-nav {st.cls("SiteNav", "root")}" data-spm="a21bo"><div class="{st.cls("SiteNav", "wrap")}">'
            f'<ul class="{st.cls("SiteNav", "list")}"><li><span>{greeting}</span></li><li><a href="https://login.taobao.com/member/login.jhtml?f=top&amp;redirectURL=https%3A%2F%2Fitem.taobao.com">亲，请登录</a></li>'
            f'<li><a href="https://reg.taobao.com/member/reg/fast/union_reg.htm">免费注册</a></li></ul>'
            f'<ul class="{st.cls("SiteNav", "right")}">{items}</ul>{icons}</div></div>')
    return html, pictures


def taobao_header(ids, st, shop_name, shop_icon, background):
    logo = ids.site_picture(190, 80)
    camera = ids.site_picture(40, 40)
    qr = ids.tfs_picture(160, 160)
    html = (f'<div class="{st.cls("Header", "root")}"><a href="https://www.taobao.com/" class="{st.cls("Header", "link")}">{img(logo, "淘宝网", st.cls("Header", "img"))}</a>'
            f'<div class="{st.cls("Search", "root")}"><input class="{st.cls("Search", "text")}" placeholder="搜索宝贝" value="">'
            f'{img(camera, "图片搜索", st.cls("Search", "icon"))}<button class="{st.cls("Search", "btn")}">搜索</button></div>'
            f'{img(qr, "手机淘宝", st.cls("Header", "icon"))}</div>'
            f'<div class="{st.cls("ShopHeader", "root")}" style="background-image: url(&quot;{background}&quot;); background-size: cover;">'
            f'{img(shop_icon, shop_name, st.cls("ShopHeader", "avatar"))}<span class="{st.cls("ShopHeader", "name")}">{dom_text(shop_name)}</span>'
            f'<a class="{st.cls("ShopHeader", "btn")}" href="#">进店逛逛</a><a class="{st.cls("ShopHeader", "btn")}" href="#">关注店铺</a></div>')
    return html, [logo, camera, qr]


def banners(ids, st):
    pictures = [ids.site_picture(1190, 90, "jpg", "gw.alicdn.com"), ids.site_picture(240, 400, "jpg"),
                ids.site_picture(1190, 120, "jpg", "gw.alicdn.com"), ids.site_picture(240, 400, "jpg")]
    html = "".join(f'<div class="{st.cls("Banner", "root")}" data-spm="banner{i}"><a href="https://pages-fast.m.taobao.com/wow/z/tmtjb/town/home?spm=a21n57.1.banner{i}&amp;from=pcdetail" target="_blank">'
                   f'{img(p, "广告", st.cls("Banner", "img"))}</a></div>' for i, p in enumerate(pictures))
    return html, pictures


def recommend_tiles(ids, st, heading, count, item_host="item.taobao.com"):
    """Tiles of other items; the first shows its picture full size."""
    tiles = []
    pictures = []
    for i in range(count):
        pic = ids.seller_picture("22" + ids.digits(11), ids.owner_code()) if i == 0 else tile_picture(ids, i)
        pictures.append(pic)
        title = OTHER_ITEM_TITLES[i % len(OTHER_ITEM_TITLES)]
        price = f"{ids.rng.randint(9, 199)}.{ids.pick(['00', '90', '80', '50'])}"
        other_id = ids.digits(12)
        href = f"https://{item_host}/item.htm?id={other_id}&amp;spm=a21n57.1.recommend.{i}&amp;scm=1007.40986.369799.0"
        exposure = (f'{{"scm":"1007.40986.369799.0","pvid":"{ids.hexes(8)}-{ids.hexes(4)}-{ids.hexes(4)}-{ids.hexes(4)}-{ids.hexes(12)}",'
                    f'"itemId":"{other_id}","x_object_type":"item","utLogMap":{{"card_type":"item","x_ad":"0","pos":{i}}}}}')
        tiles.append(f'<a class="{st.cls("Recommend", "item")}" href="{href}" target="_blank" title="{dom_attr(title)}" '
                     f'data-spm-anchor-id="a21n57.1.recommend.{i}" data-exp="{dom_attr(exposure)}">'
                     f'<div class="{st.cls("Recommend", "img")}">{img(pic, title, st.cls("Recommend", "thumbnail"), LAZY)}</div>'
                     f'<div class="{st.cls("Recommend", "title")}">{dom_text(title)}</div>'
                     f'<div class="{st.cls("Recommend", "priceText")}"><span class="{st.cls("Recommend", "unit")}">￥</span>{price}</div>'
                     f'<div class="{st.cls("Recommend", "desc")}">{ids.pick(["已售 1000+", "已售 200+", "已售 5万+", "回头客 2000+"])}</div></a>')
    html = (f'<div class="{st.cls("Recommend", "root")}"><div class="{st.cls("Recommend", "header")}">{heading}</div>'
            f'<div class="{st.cls("Recommend", "list")}">{"".join(tiles)}</div></div>')
    return html, pictures


def reviews(ids, st, sku_texts):
    words = ["面料很舒服，穿上很凉快，防晒效果不错", "尺码标准，颜色和图片一样，物流很快👍", "第二次回购了，质量一如既往的好",
             "轻薄透气，折起来很小，出门放包里很方便", "帽子可以拆卸这点很好，做工精细没有线头", "有点色差但是可以接受，整体满意"]
    rows = []
    pictures = []
    for i, w in enumerate(words):
        avatar = f"//img.alicdn.com/sns_logo/i{ids.rng.randint(1, 4)}/{ids.digits(10)}/{ids.o1cn(ids.owner_code())}_!!0-mytaobao.jpg_60x60.jpg"
        pics = [f"https://img.alicdn.com/bao/uploaded/i{ids.rng.randint(1, 4)}/O1CN01{ids.chars(17)}_!!0-rate.jpg_120x120.jpg"
                for _ in range(1 + i % 2)]
        pictures += [avatar] + pics
        rows.append(f'<div class="{st.cls("Rate", "item")}">{img(avatar, cls=st.cls("Rate", "avatar"))}'
                    f'<span class="{st.cls("Rate", "name")}">{ids.chars(1)}**{ids.digits(1)}</span>'
                    f'<span class="{st.cls("Rate", "desc")}">{dom_text(sku_texts[i % len(sku_texts)])}</span>'
                    f'<div class="{st.cls("Rate", "content")}">{dom_text(w)}</div>'
                    f'<div class="{st.cls("Rate", "pics")}">{"".join(img(p, cls=st.cls("Rate", "img")) for p in pics)}</div></div>')
    html = (f'<div class="{st.cls("Rate", "root")}" id="nav-rate"><div class="{st.cls("Rate", "header")}">用户评价 (2000+)</div>'
            f'{"".join(rows)}<a class="{st.cls("Rate", "more")}" href="#">查看全部评价</a></div>')
    return html, pictures


def toolbar(ids, st):
    names = ["购物车", "收藏", "足迹", "客服", "反馈", "举报", "回顶部", "手机逛"]
    pictures = [ids.site_picture(48, 48, host="gw.alicdn.com") for _ in names]
    items = "".join(f'<div class="{st.cls("Toolbar", "item")}" title="{n}">{img(p, n, st.cls("Toolbar", "icon"))}<span>{n}</span></div>'
                    for n, p in zip(names, pictures))
    return f'<div class="tb-toolbar {st.cls("Toolbar", "root")}">{items}</div>', pictures


def guarantees(ids, st, texts):
    pictures = [ids.tfs_picture(32, 32) for _ in texts]
    items = "".join(f'<span class="{st.cls("Guarantee", "item")}">{img(p, cls=st.cls("Guarantee", "icon"))}{dom_text(t)}</span>'
                    for t, p in zip(texts, pictures))
    return f'<div class="{st.cls("Guarantee", "root")}">{items}</div>', pictures


def taobao_footer(ids, st, site="淘宝网"):
    cols = [("规则协议", ["淘宝平台服务协议", "隐私权政策", "法律声明", "知识产权声明", "廉正举报"]),
            ("关于淘宝", ["关于淘宝", "合作伙伴", "营销中心", "联系客服", "开放平台", "诚征英才"]),
            ("友情链接", ["阿里巴巴集团", "天猫", "聚划算", "全球速卖通", "1688", "飞猪", "阿里云", "钉钉", "支付宝"])]
    html_cols = "".join(f'<div class="tb-footer-col"><h4>{h}</h4>' + "".join(
        f'<a href="https://rule.taobao.com/detail-{ids.digits(5)}.htm?spm=a21bo.1.0.0&amp;cId={ids.digits(3)}" target="_blank">{t}</a>' for t in ts)
        + "</div>" for h, ts in cols)
    pictures = [ids.site_picture(20, 20), ids.site_picture(36, 36), ids.tfs_picture(102, 40),
                ids.tfs_picture(102, 40), ids.site_picture(80, 80), ids.site_picture(112, 40)]
    badges = "".join(img(p, cls=st.cls("Footer", "icon")) for p in pictures)
    html = (f'<div class="tb-footer {st.cls("Footer", "root")}"><div class="tb-footer-cols">{html_cols}</div>'
            f'<div class="tb-footer-copyright">{badges}<p>© 2003-2026 {site}版权所有 增值电信业务经营许可证：浙B2-20080224 | 浙公网安备 33010002000078号</p>'
            f'<p>网络文化经营许可证：浙网文[2025]0120-003号 | 互联网药品信息服务资格证书：(浙)-经营性-2023-0190</p></div></div>')
    return html, pictures


def page_scripts(ids, item_id, seller_id):
    """The site's own scripts: configuration, tracking, loaders."""
    aplus = (f'<script>window.aplus_queue=window.aplus_queue||[];aplus_queue.push({{action:"aplus.setMetaInfo",arguments:["aplus-waiting","MAN"]}});'
             f'aplus_queue.push({{action:"aplus.setMetaInfo",arguments:["aplus-exinfo","itemId={item_id}&sellerId={seller_id}&pvid={ids.hexes(32)}"]}});</script>')
    loaders = "".join(f'<script src="https://g.alicdn.com/code/npm/@ali/pcdetail-{n}/{v}/index.js" crossorigin="anonymous"></script>'
                      for n, v in (("vendor", "1.3.21"), ("main", "2.8.104"), ("sku", "0.9.12"), ("desc", "1.1.37")))
    config = ('<script>window.g_config={appId:36,assetsHost:"https://g.alicdn.com",toolbar:false,'
              f'pageType:"pcdetail",itemId:"{item_id}",sellerId:"{seller_id}",' + 'loadModules:function(){},webp:true};</script>')
    return aplus + config + loaders


def svg_sprite(ids, count):
    """An icon font's symbols, inlined once at the top of the body."""
    symbols = []
    for i in range(count):
        path = " ".join(f"{'M' if n == 0 else ids.pick('LCQ')}{ids.rng.randint(0, 1024)}.{ids.rng.randint(0, 9)} "
                        f"{ids.rng.randint(0, 1024)}.{ids.rng.randint(0, 9)}" for n in range(ids.rng.randint(20, 60)))
        symbols.append(f'<symbol id="icon-{ids.chars(6).lower()}" viewBox="0 0 1024 1024"><path d="{path}z"></path></symbol>')
    return f'<svg aria-hidden="true" style="position: absolute; width: 0px; height: 0px; overflow: hidden;">{"".join(symbols)}</svg>'
