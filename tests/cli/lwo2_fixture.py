"""Small LWO2 objects made byte by byte for the checks of the built program: what examples/ does not
hold, such as SURF and CLIP chunks, hidden and parented layers, and many surfaces."""
import struct


def s0(text):
    data = text.encode("utf-8") + b"\0"
    return data + (b"\0" if len(data) % 2 else b"")


def chunk(kind, body):
    return kind.encode() + struct.pack(">I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def sub(kind, body):
    return kind.encode() + struct.pack(">H", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def surfaced_object(surfaces=12):
    """Layer 1 "Tiles": one quad per surface ("Tile 1" ...), an RGB map "Paint" on its first two points.
    Layer 2 "Pin": hidden, parent layer 1, pivot (1, 2, 3), one triangle of surface "Tile 1".
    Surface "Tile 1" has a colour, a smoothing angle of 90 degrees and an image block on clip 1, a
    still image "images/earth.jpg"; the others a colour alone."""
    names = [f"Tile {i + 1}" for i in range(surfaces)]
    body = b"LWO2" + chunk("TAGS", b"".join(s0(name) for name in names))
    # layer 1
    points, polygons = b"", b""
    for i in range(surfaces):
        x = float(i)
        points += struct.pack(">12f", x, 0, 0, x + 1, 0, 0, x + 1, 1, 0, x, 1, 0)
        polygons += struct.pack(">H4H", 4, 4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 3)
    body += chunk("LAYR", struct.pack(">HH3f", 0, 0, 0, 0, 0) + s0("Tiles"))
    body += chunk("PNTS", points)
    body += chunk("VMAP", b"RGB " + struct.pack(">H", 3) + s0("Paint") +
                  struct.pack(">H3f", 0, 1, 0, 0) + struct.pack(">H3f", 1, 0, 1, 0))
    body += chunk("POLS", b"FACE" + polygons)
    body += chunk("PTAG", b"SURF" + b"".join(struct.pack(">HH", i, i) for i in range(surfaces)))
    # layer 2: hidden, parent 0, pivot (1, 2, 3)
    body += chunk("LAYR", struct.pack(">HH3f", 1, 1, 1, 2, 3) + s0("Pin") + struct.pack(">H", 0))
    body += chunk("PNTS", struct.pack(">9f", 0, 0, 0, 1, 0, 0, 0, 1, 0))
    body += chunk("POLS", b"FACE" + struct.pack(">H3H", 3, 0, 1, 2))
    body += chunk("PTAG", b"SURF" + struct.pack(">HH", 0, 0))
    body += chunk("CLIP", struct.pack(">I", 1) + sub("STIL", s0("images/earth.jpg")))
    for i, name in enumerate(names):
        fields = sub("COLR", struct.pack(">3fH", 1.0, 0.5, 0.25, 0))
        if i == 0:
            fields += sub("SMAN", struct.pack(">f", 1.5707963705062866))
            fields += sub("BLOK", sub("IMAP", s0("\x80") + sub("CHAN", b"COLR")) + sub("IMAG", struct.pack(">H", 1)))
        body += chunk("SURF", s0(name) + s0("") + fields)
    return b"FORM" + struct.pack(">I", len(body)) + body
