#!/usr/bin/env python3
"""Seeds for commands_fuzz from plain LWO2 files: each file behind the choice bytes of a few runs
of the module's commands, so that the fuzzer starts with every command run on every sample, on
old and new host builds, and with the runs that need a command before them.

    command_seeds.py OUT_FOLDER FILE...

The choice bytes are laid out as commands_fuzz.cc reads them: the setup byte (the number of
commands, the selection mode, the foreground layers), the host build, the flags (scrambled
handles, the journal), then three commands of five bytes: command, argument, selection, two
answers."""
import os
import sys

# the module's servers in the order it offers them; commands_fuzz takes the number modulo their count
SERVERS = ("Clear_APSL", "Clear_NORM", "Clear_SketchCol", "Copy_PTag", "Sel_BoneWGHT", "Set_NORM", "Copy_VertCol",
           "CpyVC_RGBMap", "CpyVC_RGBAMap", "FixMirrorEdgeWgt", "Set_PTagBoneUp")
(CLEAR_APSL, CLEAR_NORM, CLEAR_SKETCH_COL, COPY_PTAG, SEL_BONE_WGHT, SET_NORM, COPY_VERT_COL,
 CPYVC_RGB_MAP, CPYVC_RGBA_MAP, FIX_MIRROR_EDGE_WGT, SET_PTAG_BONE_UP) = range(len(SERVERS))

POLYGON_MODE, POINT_MODE = 1, 0
EVERY_LAYER, FIRST_LAYER = 0xF0, 0x10
# selections: replace with every polygon, every point, both; every other polygon; every polygon
# and every fourth point; keep
ALL_POLYGONS, ALL_POINTS, EVERYTHING, EVERY_OTHER_POLYGON, FOURTH_POINTS, KEEP = 0x07, 0x0B, 0x0F, 0x17, 0x3F, 0x00
# answers: accept as shown, the first entry, cancel, the key 'd', none
AS_SHOWN, FIRST_ENTRY, CANCEL, KEY_D, NO_ANSWER = 0x02, 0x09, 0x05, 0x06, 0x07
ARGUMENT_Z = 13  # "Z" in commands_fuzz's table of arguments


def choices(commands, build=3100, mode=POLYGON_MODE, flags=0, layers=EVERY_LAYER):
    """commands: up to three (command, argument, selection, answer, answer)"""
    padded = list(commands) + [(0, 0, KEEP, NO_ANSWER, NO_ANSWER)] * (3 - len(commands))
    head = bytes([layers | mode << 2 | len(commands), build >> 8 & 0xFF, build & 0xFF, flags])
    return head + b"".join(bytes(command) for command in padded)


def runs():
    # every command alone, on a new build, on an old one (plain scans) and on one between
    for command in range(len(SERVERS)):
        for build, flags in ((3100, 0), (900, 1), (2000, 2)):
            yield f"{command}-{build}", choices([(command, 1 + command % 7, ALL_POLYGONS, AS_SHOWN, NO_ANSWER)],
                                                 build, flags=flags)
    # a colour map picked, then copied
    for picker in (CPYVC_RGB_MAP, CPYVC_RGBA_MAP):
        yield f"{picker}-then-copy", choices([(picker, 0, EVERYTHING, FIRST_ENTRY, NO_ANSWER),
                                               (COPY_VERT_COL, 0, KEEP, AS_SHOWN, NO_ANSWER)])
        yield f"{picker}-by-key-then-copy", choices([(picker, 0, EVERYTHING, KEY_D, CANCEL),
                                                      (COPY_VERT_COL, 0, KEEP, AS_SHOWN, NO_ANSWER)])
        yield f"{picker}-then-copy-points", choices([(picker, 0, ALL_POINTS, FIRST_ENTRY, NO_ANSWER),
                                                      (COPY_VERT_COL, 0, KEEP, AS_SHOWN, NO_ANSWER)], mode=POINT_MODE)
    # bone-up vectors aimed at selected points, then along an axis; weights selected by bone
    yield "bone-up-points", choices([(SET_PTAG_BONE_UP, 0, EVERYTHING, NO_ANSWER, NO_ANSWER)])
    for build in (3100, 900):
        yield f"bone-up-a-point-{build}", choices([(SET_PTAG_BONE_UP, 0, FOURTH_POINTS, NO_ANSWER, NO_ANSWER)], build,
                                                  layers=FIRST_LAYER)
    yield "bone-up-then-weights", choices([(SET_PTAG_BONE_UP, ARGUMENT_Z, ALL_POLYGONS, NO_ANSWER, NO_ANSWER),
                                           (SEL_BONE_WGHT, 0, EVERY_OTHER_POLYGON, NO_ANSWER, NO_ANSWER),
                                           (COPY_PTAG, 7, EVERY_OTHER_POLYGON, NO_ANSWER, NO_ANSWER)])
    # normals cleared, then set under a name typed in, then fixed edge weights
    yield "normals", choices([(CLEAR_NORM, 0, ALL_POLYGONS, FIRST_ENTRY, NO_ANSWER),
                              (SET_NORM, 0, ALL_POLYGONS, 0x10, NO_ANSWER),
                              (FIX_MIRROR_EDGE_WGT, 0, ALL_POLYGONS, AS_SHOWN, NO_ANSWER)])


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for path in sys.argv[2:]:
        with open(path, "rb") as file:
            data = file.read()
        name = os.path.basename(path)
        for run, head in runs():
            with open(os.path.join(out, f"{name}.{run}"), "wb") as seed:
                seed.write(head + data)


if __name__ == "__main__":
    main()
