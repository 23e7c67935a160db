"""Reading the binary netpbm files that peer tools print."""


def read_pnm(data):
    """(w, h, rgb bytes) of a binary P6 (or P5, expanded) netpbm file."""
    fields = []
    pos = 2
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] != b"\n":
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(int(data[start:pos]))
    pos += 1
    w, h, _ = fields
    body = data[pos:]
    if data[:2] == b"P5":
        body = bytes(b for g in body for b in (g, g, g))
    return w, h, body
