#!/usr/bin/env python3
"""Seeds for commands_fuzz from plain LWO2 files: each file behind the choice bytes of each of the
module's commands, so that the fuzzer starts with every command run once on every sample.

    command_seeds.py OUT_FOLDER FILE...

The choice bytes are laid out as commands_fuzz.cc reads them: the setup byte (one command, or
three; polygon mode; every layer in the foreground), the host build 3100, the flags (every other
seed with scrambled handles), then three commands of five bytes: command, argument, selection,
two answers."""
import os
import sys

COMMANDS = 11  # the module's servers; commands_fuzz takes the number modulo their count
BUILD = 3100


def choices(command):
    setup = 0xF0 | 1 << 2 | (3 if command % 3 == 2 else 1)
    flags = command & 1
    head = bytes([setup, BUILD >> 8, BUILD & 0xFF, flags])
    # select every polygon; accept a panel as shown, then find no second answer
    first = bytes([command, 1 + command % 7, 0x07, 0x02, 0x07])
    # the next two on every point, then on every other polygon, with a list entry and a cancel
    second = bytes([(command + 3) % COMMANDS, 11, 0x0B, 0x09, 0x05])
    third = bytes([(command + 7) % COMMANDS, 0, 0x17, 0x00, 0x07])
    return head + first + second + third


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for path in sys.argv[2:]:
        with open(path, "rb") as file:
            data = file.read()
        name = os.path.basename(path)
        for command in range(COMMANDS):
            with open(os.path.join(out, f"{name}.{command}"), "wb") as seed:
                seed.write(choices(command) + data)


if __name__ == "__main__":
    main()
