"""Reads a DXF file with ezdxf as a strict reader does and prints what it
found as JSON: the audit's errors and fixes, the header's extents, ezdxf's own
bounding box of the entities, and every entity of the model space."""
import json
import sys

import ezdxf
from ezdxf import bbox


def values(e):
    kind = e.dxftype()
    if kind == "POINT":
        return [e.dxf.location.x, e.dxf.location.y]
    if kind == "LINE":
        return [e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y]
    if kind == "ARC":
        return [e.dxf.center.x, e.dxf.center.y, e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle]
    if kind == "CIRCLE":
        return [e.dxf.center.x, e.dxf.center.y, e.dxf.radius]
    return []


def main(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    msp = doc.modelspace()
    box = bbox.extents(msp)
    layers = {layer.dxf.name: layer.dxf.color for layer in doc.layers}
    report = {
        "version": doc.dxfversion,
        "errors": [str(error.message) for error in auditor.errors],
        "fixes": [str(fix.message) for fix in auditor.fixes],
        "extmin": list(doc.header["$EXTMIN"])[:2],
        "extmax": list(doc.header["$EXTMAX"])[:2],
        "bbox": [box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y] if box.has_data else None,
        "layers": layers,
        "linetypes": [lt.dxf.name for lt in doc.linetypes],
        "entities": [
            {"kind": e.dxftype(), "layer": e.dxf.layer, "linetype": e.dxf.linetype,
             "color": e.dxf.color, "values": values(e)}
            for e in msp
        ],
    }
    json.dump(report, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
