#!/usr/bin/env python3
"""A correct allocation solution that is slow: work quadratic in the number of tokens, then the
reference's answer. Over a second on a few thousand tokens."""
from reference import answer, sys, tokens

for i in range(len(tokens)):
    for j in range(i):
        pass
sys.stdout.buffer.write(answer())
