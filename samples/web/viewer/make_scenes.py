#!/usr/bin/env python3
"""Writes the viewer's sample scenes: a small house of named parts in the formats the viewer reads.

    scenes/house.stl   binary STL, the whole house as one solid
    scenes/house.obj   one "o" object a part
    scenes/house.gltf  glTF 2.0, the buffer embedded as base64, a named node a part with extras.Addr
    scenes/house.glb   the same as binary glTF

Y is up, units are metres. The output depends on nothing but this file: run it again after a change.
"""
import base64
import json
import os
import struct

# name, CAD address, colour (linear RGB as glTF wants it), shape
PARTS = [
    ("wall", 101, (0.86, 0.80, 0.68), ("box", (-3.0, 0.0, -2.0), (3.0, 3.0, 2.0))),
    ("roof", 102, (0.62, 0.26, 0.18), ("prism", (-3.3, 3.0, -2.4), (3.3, 5.0, 2.4))),
    ("door", 103, (0.36, 0.20, 0.10), ("box", (-0.5, 0.0, 2.0), (0.5, 2.1, 2.08))),
    ("window-left", 104, (0.35, 0.52, 0.70), ("box", (-2.3, 1.2, 2.0), (-1.3, 2.2, 2.06))),
    ("window-right", 105, (0.35, 0.52, 0.70), ("box", (1.3, 1.2, 2.0), (2.3, 2.2, 2.06))),
    ("chimney", 106, (0.45, 0.28, 0.22), ("box", (1.4, 3.6, -1.2), (2.0, 5.6, -0.6))),
]


def box(lo, hi):
    """The six faces of an axis-aligned box, each a counter-clockwise quad seen from outside."""
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    return [
        [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)],  # front (+z)
        [(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)],  # back (-z)
        [(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)],  # right (+x)
        [(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)],  # left (-x)
        [(x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)],  # top (+y)
        [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)],  # bottom (-y)
    ]


def prism(lo, hi):
    """A gable roof: a triangular prism whose ridge runs along x at the top of the box lo..hi."""
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    zm = (z0 + z1) / 2
    return [
        [(x0, y0, z1), (x1, y0, z1), (x1, y1, zm), (x0, y1, zm)],  # front slope
        [(x1, y0, z0), (x0, y0, z0), (x0, y1, zm), (x1, y1, zm)],  # back slope
        [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)],  # underside
        [(x1, y0, z1), (x1, y0, z0), (x1, y1, zm)],  # right gable
        [(x0, y0, z0), (x0, y0, z1), (x0, y1, zm)],  # left gable
    ]


def faces_of(shape):
    kind, lo, hi = shape
    return box(lo, hi) if kind == "box" else prism(lo, hi)


def triangles(face):
    return [(face[0], face[i], face[i + 1]) for i in range(1, len(face) - 1)]


def normal(a, b, c):
    u = [b[i] - a[i] for i in range(3)]
    v = [c[i] - a[i] for i in range(3)]
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    length = sum(x * x for x in n) ** 0.5
    return tuple(round(x / length, 6) for x in n)


def fmt(x):
    return f"{x:g}"


def write_stl(path):
    tris = [t for _, _, _, shape in PARTS for face in faces_of(shape) for t in triangles(face)]
    out = bytearray(b"Morvia sample house, binary STL".ljust(80, b" "))
    out += struct.pack("<I", len(tris))
    for a, b, c in tris:
        out += struct.pack("<12fH", *normal(a, b, c), *a, *b, *c, 0)
    with open(path, "wb") as f:
        f.write(out)


def write_obj(path):
    lines = ["# Morvia sample house: one object a part, Y up, metres"]
    first = 1
    for name, _, _, shape in PARTS:
        faces = faces_of(shape)
        corners = []
        for face in faces:
            for p in face:
                if p not in corners:
                    corners.append(p)
        lines.append(f"o {name}")
        lines += [f"v {fmt(x)} {fmt(y)} {fmt(z)}" for x, y, z in corners]
        lines += ["f " + " ".join(str(first + corners.index(p)) for p in face) for face in faces]
        first += len(corners)
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def gltf_document():
    """The glTF JSON and its binary buffer: a mesh a part, flat-shaded (each face has its own corners).
    Each part's node sits at the centre of its box, as CAD exports place parts, so a part moves about
    its own middle."""
    blob = bytearray()
    doc = {
        "asset": {"version": "2.0", "generator": "Morvia make_scenes.py"},
        "scene": 0,
        "scenes": [{"name": "house", "nodes": list(range(len(PARTS)))}],
        "nodes": [],
        "meshes": [],
        "materials": [],
        "accessors": [],
        "bufferViews": [],
        "buffers": [],
    }

    def add_view(data, target):
        while len(blob) % 4:
            blob.append(0)
        doc["bufferViews"].append(
            {"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(doc["bufferViews"]) - 1

    def add_accessor(view, component, count, kind, extra=None):
        accessor = {"bufferView": view, "componentType": component, "count": count, "type": kind}
        accessor.update(extra or {})
        doc["accessors"].append(accessor)
        return len(doc["accessors"]) - 1

    for index, (name, addr, color, shape) in enumerate(PARTS):
        positions, normals, indices = [], [], []
        _, lo, hi = shape
        centre = tuple(round((lo[i] + hi[i]) / 2, 6) for i in range(3))
        for face in faces_of(shape):
            n = normal(face[0], face[1], face[2])
            start = len(positions)
            positions += [tuple(round(p[i] - centre[i], 6) for i in range(3)) for p in face]
            normals += [n] * len(face)
            for i in range(1, len(face) - 1):
                indices += [start, start + i, start + i + 1]
        lo = [min(p[i] for p in positions) for i in range(3)]
        hi = [max(p[i] for p in positions) for i in range(3)]
        pos = add_view(b"".join(struct.pack("<3f", *p) for p in positions), 34962)
        nor = add_view(b"".join(struct.pack("<3f", *n) for n in normals), 34962)
        ind = add_view(struct.pack(f"<{len(indices)}H", *indices), 34963)
        doc["materials"].append({
            "name": name,
            "pbrMetallicRoughness": {"baseColorFactor": [*color, 1.0], "metallicFactor": 0.0,
                                     "roughnessFactor": 0.8},
        })
        doc["meshes"].append({"name": name, "primitives": [{
            "attributes": {
                "POSITION": add_accessor(pos, 5126, len(positions), "VEC3", {"min": lo, "max": hi}),
                "NORMAL": add_accessor(nor, 5126, len(normals), "VEC3"),
            },
            "indices": add_accessor(ind, 5123, len(indices), "SCALAR"),
            "material": index,
        }]})
        doc["nodes"].append({"name": name, "mesh": index, "translation": list(centre), "extras": {"Addr": addr}})
    while len(blob) % 4:
        blob.append(0)
    doc["buffers"].append({"byteLength": len(blob)})
    return doc, bytes(blob)


def write_gltf(path):
    doc, blob = gltf_document()
    doc["buffers"][0]["uri"] = "data:application/octet-stream;base64," + base64.b64encode(blob).decode("ascii")
    with open(path, "w", newline="\n") as f:
        f.write(json.dumps(doc, separators=(",", ":")) + "\n")


def write_glb(path):
    doc, blob = gltf_document()
    text = json.dumps(doc, separators=(",", ":")).encode("utf-8")
    text += b" " * (-len(text) % 4)
    chunks = struct.pack("<I4s", len(text), b"JSON") + text + struct.pack("<I4s", len(blob), b"BIN\0") + blob
    with open(path, "wb") as f:
        f.write(struct.pack("<4sII", b"glTF", 2, 12 + len(chunks)) + chunks)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scenes")
    os.makedirs(folder, exist_ok=True)
    write_stl(os.path.join(folder, "house.stl"))
    write_obj(os.path.join(folder, "house.obj"))
    write_gltf(os.path.join(folder, "house.gltf"))
    write_glb(os.path.join(folder, "house.glb"))


if __name__ == "__main__":
    main()
