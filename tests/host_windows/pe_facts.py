#!/usr/bin/python3
"""Prints what a test needs to know of a PE file as JSON: headers, exports, imports, resources."""
import json
import struct
import sys

import pefile

pe = pefile.PE(sys.argv[1])
facts = {
    "machine": pe.FILE_HEADER.Machine,
    "subsystem": pe.OPTIONAL_HEADER.Subsystem,
    "exports": [{"ordinal": s.ordinal, "name": (s.name or b"").decode()} for s in pe.DIRECTORY_ENTRY_EXPORT.symbols],
    "imports": [entry.dll.decode() for entry in pe.DIRECTORY_ENTRY_IMPORT],
    "strings": {},
    "translations": [],
    "resources": [],
}

fixed = pe.VS_FIXEDFILEINFO[0]
facts["fixed"] = {
    "file_version": [fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF, fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF],
    "product_version": [fixed.ProductVersionMS >> 16, fixed.ProductVersionMS & 0xFFFF, fixed.ProductVersionLS >> 16, fixed.ProductVersionLS & 0xFFFF],
    "file_type": fixed.FileType,
    "file_os": fixed.FileOS,
    "flags": fixed.FileFlags,
    "flags_mask": fixed.FileFlagsMask,
}
for info in pe.FileInfo[0]:
    for table in getattr(info, "StringTable", []):
        facts["strings"][table.LangID.decode()] = {k.decode(): v.decode() for k, v in table.entries.items()}
    for var in getattr(info, "Var", []):
        facts["translations"].append(var.entry.get(b"Translation"))


def resource_data(entry):
    data = entry.data.struct
    return pe.get_data(data.OffsetToData, data.Size)


for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
    for item in kind.directory.entries:
        for language in item.directory.entries:
            record = {"type": kind.id, "id": item.id, "language": language.id}
            data = resource_data(language)
            if kind.id == pefile.RESOURCE_TYPE["RT_MANIFEST"]:
                record["text"] = data.decode("utf-8")
            if kind.id == pefile.RESOURCE_TYPE["RT_ICON"] and data[:8] == b"\x89PNG\r\n\x1a\n":
                width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
                record["png"] = {"width": width, "height": height, "bit_depth": depth, "colour_type": colour}
            if kind.id == pefile.RESOURCE_TYPE["RT_GROUP_ICON"]:
                count = struct.unpack("<H", data[4:6])[0]
                record["images"] = [dict(zip(("width", "height", "colours", "planes", "bit_count", "size", "icon_id"),
                                             struct.unpack("<BBBxHHIH", data[6 + 14 * i:20 + 14 * i])))
                                    for i in range(count)]
            facts["resources"].append(record)

json.dump(facts, sys.stdout)
