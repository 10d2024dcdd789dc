"""Pieces every fixture is made of: made-up ids and picture addresses in the
sites' own shapes, the escapes each kind of page writes, and file output."""

import json
import random
import string

ALNUM = string.ascii_letters + string.digits


class Ids:
    """Made-up ids and addresses, the same on every run for one seed."""

    def __init__(self, seed):
        self.rng = random.Random(seed)

    def chars(self, n, alphabet=ALNUM):
        return "".join(self.rng.choice(alphabet) for _ in range(n))

    def digits(self, n):
        return str(self.rng.randint(1, 9)) + self.chars(n - 1, string.digits)

    def hexes(self, n):
        return self.chars(n, "0123456789abcdef")

    def pick(self, seq):
        return self.rng.choice(seq)

    def o1cn(self, owner_code):
        # "O1CN01OKTRlw1Nk3JpECzd8": six random, four shared by one uploader, seven random
        return "O1CN01" + self.chars(6) + owner_code + self.chars(7)

    def owner_code(self):
        return self.digits(1) + self.chars(3)

    def seller_picture(self, seller_id, code, scheme="https:", ext="jpg"):
        """A picture a seller uploaded to Taobao's picture space."""
        return f"{scheme}//img.alicdn.com/imgextra/i{self.rng.randint(1, 4)}/{seller_id}/{self.o1cn(code)}_!!{seller_id}.{ext}"

    def main_picture(self, seller_id, code, scheme="https:"):
        return (f"{scheme}//img.alicdn.com/imgextra/i{self.rng.randint(1, 4)}/{seller_id}/"
                f"{self.o1cn(code)}_!!46116860184273{self.digits(5)}-0-item_pic.jpg")

    def site_picture(self, w, h, ext="png", host="img.alicdn.com"):
        """The sites' own furniture: icons, banners, logos ("-tps-" pictures)."""
        kind = "2" if ext == "png" else "0"
        return (f"https://{host}/imgextra/i{self.rng.randint(1, 4)}/{self.o1cn(self.owner_code())}"
                f"_!!6000000{self.digits(6)}-{kind}-tps-{w}-{h}.{ext}")

    def tfs_picture(self, w, h, ext="png", host="img.alicdn.com"):
        return f"https://{host}/tfs/TB1{self.chars(24)}-{w}-{h}.{ext}"

    def video_cover(self):
        n = "6000000" + self.digits(6)
        return f"https://img.alicdn.com/imgextra/i{self.rng.randint(1, 4)}/{n}/{self.o1cn(self.owner_code())}_!!{n}-0-tbvideo.jpg"

    def video(self, seller_id):
        return (f"https://cloud.video.taobao.com/play/u/{seller_id}/p/2/e/6/t/1/"
                f"{self.digits(12)}.mp4")

    def cbu_picture(self, user_id, code):
        return f"https://cbu01.alicdn.com/img/ibank/{self.o1cn(code)}_!!{user_id}-0-cib.jpg"


def js_json(value):
    """What JSON.stringify writes: compact, no escapes beyond the ones JSON needs."""
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def js_json_escaped(value):
    """What a serializer that guards a script element writes: "/", "<", ">"
    and the two line separators as \\u escapes."""
    out = js_json(value)
    for ch, esc in (("/", "\\u002F"), ("<", "\\u003C"), (">", "\\u003E"),
                    ("\u2028", "\\u2028"), ("\u2029", "\\u2029")):
        out = out.replace(ch, esc)
    return out


def dom_attr(value):
    """An attribute value as a browser serializes the page it shows (outerHTML)."""
    return (value.replace("&", "&amp;").replace('"', "&quot;").replace("\u00a0", "&nbsp;")
            .replace("<", "&lt;").replace(">", "&gt;"))


def dom_text(value):
    return value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("\u00a0", "&nbsp;")


def server_attr(value):
    """An attribute value as the sites' server templates escape it."""
    return (value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").replace("'", "&#39;").replace("/", "&#x2F;"))


def write_text(path, text):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def readable_json(value, indent=0):
    """JSON with one line per address, SKU or swatch, so a reader can check it against the page."""
    flat = json.dumps(value, ensure_ascii=False)
    scalars = isinstance(value, dict) and not any(isinstance(v, (dict, list)) for v in value.values())
    if not isinstance(value, (dict, list)) or not value or len(flat) + indent <= 100 or scalars:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        inner = [pad + readable_json(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(inner) + "\n" + " " * indent + "]"
    inner = [pad + json.dumps(k, ensure_ascii=False) + ": " + readable_json(v, indent + 2) for k, v in value.items()]
    return "{\n" + ",\n".join(inner) + "\n" + " " * indent + "}"


def write_expect(path, expect):
    write_text(path, readable_json(expect) + "\n")
