#!/usr/bin/env python3
"""Writes the sample database PEOPLE (PEOPLE.HDR, PEOPLE.DTA, PEOPLE.INX) into the directory
given as the only argument (default: this script's directory). The people are invented."""

import os
import sys

BLOCK = 128
FIELDS = [("NAME", 20), ("CITY", 15), ("AGE#", 3), ("ZIP", 5)]

GIVEN = ["Orla", "Bexley", "Tamsin", "Quill", "Maren", "Davit", "Ysolde", "Corvin",
         "Linnea", "Perrin"]
FAMILY = ["Fenwright", "Alderbank", "Mossgrove", "Quenby", "Harrowmere", "Tollin",
          "Brackwater", "Sedley", "Ivensholt", "Cardew", "Wrenfield", "Oakhurst",
          "Pellow", "Marchbank", "Dunstable", "Greaves", "Ashcombe", "Lindqvar",
          "Rookley", "Thistlewood"]
CITIES = ["Marrowfield", "Kestrel Bay", "Upper Hallam", "Dunmoor", "Saltash Vale",
          "Brindle", "Ostwick"]


def pad(text, length):
    return text[:length].ljust(length)


def blocks(data):
    return data + b"\0" * (-len(data) % BLOCK)


def records():
    rows = []
    for i in range(40):
        name = f"{GIVEN[(i * 3) % len(GIVEN)]} {FAMILY[(i * 7 + i // 20) % len(FAMILY)]}"
        city = CITIES[(i * 5 + i // 7) % len(CITIES)]
        age = [7, 34, 101, 58, 23, 9, 46, 71, 34, 62][i % 10] + (i // 10)
        zip_code = f"{(i * 7919 + 4021) % 90000 + 10000:05d}"
        rows.append(pad(name, 20) + pad(city, 15) + pad(str(age), 3) + pad(zip_code, 5))
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    header = b"".join(f'"{name}",{length}\r\n'.encode() for name, length in FIELDS) + b"\x1a"
    rows = records()
    record_length = sum(length for _, length in FIELDS)
    data = b"".join(row.encode() + b" " for row in rows)
    data += b"\\" + b" " * record_length
    starts, column = [], 1
    for _, length in FIELDS:
        starts.append(column)
        column += length
    index_length = 2 * len(FIELDS) + 4
    index = b""
    for number, row in enumerate(rows, start=1):
        entry = "".join((row[s - 1:s + 1] + " ")[:2] for s in starts) + f"{number:04d}"
        index += pad(entry, index_length).encode()
    index += b"\\" + b" " * (index_length - 1)
    for name, content in (("PEOPLE.HDR", header), ("PEOPLE.DTA", data), ("PEOPLE.INX", index)):
        with open(os.path.join(out, name), "wb") as f:
            f.write(blocks(content))


if __name__ == "__main__":
    main()
