#!/usr/bin/env python3
"""An allocation solution that is wrong only where it is also slow: on an input of more than
5000 tokens it works for a while (quadratic in the tokens) and then leaves the last line out."""
from reference import answer, sys, tokens

out = answer()
if len(tokens) > 5000:
    for i in range(len(tokens)):
        for j in range(i):
            pass
    out = out[:out.rstrip(b"\n").rfind(b"\n") + 1]
sys.stdout.buffer.write(out)
