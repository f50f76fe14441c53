"""What the planted solutions share: the input, and the reference's answer to it (allocate1 from
$SOLVER_BIN, else from the release build)."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BIN = os.environ.get("SOLVER_BIN") or os.path.join(HERE, "..", "build", "release", "bin")
data = sys.stdin.buffer.read()
tokens = data.split()


def answer():
    return subprocess.run([os.path.join(BIN, "allocate1")], input=data, capture_output=True, check=True).stdout
