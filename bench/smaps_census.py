#!/usr/bin/env python3
"""Runs a command and samples its memory map while it runs; at the highest resident size seen it
keeps a census of the mappings: the file pages (shared libraries, the font), the heap, and the
anonymous mappings (pixel blocks, tables), each class with its total. The kernel joins adjacent
anonymous mappings into one, so a line may hold several blocks; which blocks those are is read
from the program, not from here.

  bench/smaps_census.py OUT COMMAND...          (for demo_memory.sh: WRAP="bench/smaps_census.py OUT")

OUT gets one line per size class, largest resident first; the peak VmRSS heads it. Sampling every
20 ms misses a peak shorter than that, so take the highest of several runs."""
import collections
import subprocess
import sys
import time


def census(pid):
    groups = collections.defaultdict(lambda: [0, 0])  # name -> [count, resident kB]
    try:
        with open(f"/proc/{pid}/smaps") as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    name, size = None, 0
    for line in lines:
        head = line.split()
        if not head:
            continue
        if '-' in head[0] and len(head) >= 5 and not head[0].endswith(':'):
            path = head[5] if len(head) > 5 else ''
            if path == '[heap]':
                name = 'heap'
            elif path.startswith('/'):
                name = 'file pages'
            elif path.startswith('['):
                name = path
            else:
                lo, hi = (int(x, 16) for x in head[0].split('-'))
                size = (hi - lo) // 1024
                name = f'anonymous {size} kB'
            groups[name][0] += 1
        elif head[0] == 'Rss:' and name:
            groups[name][1] += int(head[1])
    return groups


def rss(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith('VmRSS:'):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def main():
    out, command = sys.argv[1], sys.argv[2:]
    child = subprocess.Popen(command)
    peak, best = 0, None
    while child.poll() is None:
        now = rss(child.pid)
        if now > peak:
            groups = census(child.pid)
            if groups:
                peak, best = now, groups
        time.sleep(0.02)
    totals = collections.defaultdict(int)
    for name, (count, kb) in (best or {}).items():
        totals['anonymous' if name.startswith('anonymous') else name] += kb
    with open(out, 'w') as f:
        f.write(f'peak VmRSS {peak} kB\n')
        for name, kb in sorted(totals.items(), key=lambda kv: -kv[1]):
            f.write(f'{kb:8d} kB resident in all: {name}\n')
        for name, (count, kb) in sorted((best or {}).items(), key=lambda kv: -kv[1][1]):
            if kb:
                f.write(f'{kb:8d} kB resident  {count:3d} x {name}\n')
    sys.exit(child.returncode)


main()
