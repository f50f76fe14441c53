#!/usr/bin/env python3
"""An allocation solution that takes a GiB of memory, 16 MiB at a time, on an input of more than
5000 tokens, and gives the reference's answer."""
from reference import answer, sys, tokens

held = [b"x" * (16 << 20) for _ in range(64)] if len(tokens) > 5000 else []
sys.stdout.buffer.write(answer())
