#!/usr/bin/env python3
"""An allocation solution that crashes (SIGSEGV) on an input with a negative count, and gives the
reference's answer otherwise."""
import os
import signal

from reference import answer, sys, tokens

n, m = int(tokens[0]), int(tokens[1])
if any(int(t) < 0 for t in tokens[2 + m:2 + m + n * m]):
    os.kill(os.getpid(), signal.SIGSEGV)
sys.stdout.buffer.write(answer())
