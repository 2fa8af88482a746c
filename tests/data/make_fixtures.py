#!/usr/bin/env python3
"""Writes the files with odd line ends and binary bytes that the loader and writer tests read."""
from pathlib import Path

here = Path(__file__).resolve().parent

fixtures = {
    "mixed_line_ends.txt": b"one\r\ntwo\nthree\rfour\r\n\nsix\n",
    "cr_runs.txt": b"a\r\r\rb\r\rc\r\r",
    "cr_cr_lf.txt": b"a\r\r\nb\r\r\r\nc\r\n",
    "ctrl_z_after_line_end.txt": b"first\r\nlast\r\n\x1a",
    "ctrl_z_without_line_end.txt": b"first\r\nlast\x1a",
    "nul_and_high_bytes.bin": b"\x00\x00nul\r\n\x80\x81\xfe\xff\n\x1a middle \x1a\r\n"
    + bytes(range(128, 256)),
    "all_bytes.bin": bytes(range(256)),
    "no_final_line_end.txt": b"first\nsecond",
    # One row longer than a read block, then a short one.
    "long_row.txt": bytes(b"0123456789abcdef"[i % 16] for i in range(300 * 1024)) + b"\r\nafter\r\n",
    "empty.txt": b"",
    "only_ctrl_z.txt": b"\x1a",
}

for name, data in fixtures.items():
    (here / name).write_bytes(data)
