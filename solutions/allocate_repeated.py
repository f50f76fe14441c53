#!/usr/bin/env python3
"""An allocation solution that is wrong only where an item name is listed twice: it then writes
the reference's answer with its first line left out."""
from reference import answer, sys, tokens

m = int(tokens[1])
names = tokens[2:2 + m]
out = answer()
sys.stdout.buffer.write(out.split(b"\n", 1)[1] if len(set(names)) < len(names) else out)
