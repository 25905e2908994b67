"""The pictures the vectorizer benches trace, made here so that the timing bench and the
identical-output check read the same ones."""
from PIL import Image, ImageDraw


def logo():
    """A 1600 px flat-colour logo: a ring, a bar, a triangle and a row of thin strokes."""
    img = Image.new("RGB", (1600, 1000), "white")
    d = ImageDraw.Draw(img)
    d.ellipse([100, 100, 900, 900], fill=(216, 27, 96))
    d.ellipse([330, 330, 670, 670], fill="white")
    d.rectangle([1000, 150, 1500, 450], fill=(30, 136, 229))
    d.polygon([(1000, 900), (1250, 520), (1500, 900)], fill=(67, 160, 71))
    for i in range(12):
        d.line([(1000 + i * 40, 940), (1040 + i * 40, 980)], fill="black", width=8)
    return img


def thresholded(img):
    """The same luma threshold as our black-and-white mode (128), as a one-bit picture."""
    return img.convert("L").point(lambda v: 255 if v >= 128 else 0).convert("1")


def e2e_logo(w=240, h=180):
    """The end-to-end test's logo: a red ring with a hole, a blue bar and a green square on white."""
    img = Image.new("RGB", (w, h), "white")
    d = ImageDraw.Draw(img)
    d.ellipse([20, 30, 140, 150], fill=(220, 20, 30))
    d.ellipse([52, 62, 108, 118], fill="white")
    d.rectangle([160, 20, 219, 59], fill=(20, 40, 200))
    d.rectangle([170, 100, 209, 159], fill=(30, 160, 60))
    return img
