#!/usr/bin/env python3
"""Runs a headless command and samples VmRSS every 10 ms with the newest shot in its --dump folder
(the step the run is at). Writes OUT: the highest VmRSS, the shot it was reached after, and the
curve (one line per shot: the highest VmRSS while that shot was the newest).

  SHOTS=DIR RUNS=a WRAP="python3 bench/rss_by_step.py OUT" bench/demo_memory.sh BUILD 565"""
import os, subprocess, sys, time
out, command = sys.argv[1], sys.argv[2:]
dump = command[command.index('--dump') + 1]
child = subprocess.Popen(command)
per_shot, peak, peak_at = {}, 0, ''
def newest():
    try:
        names = [n for n in os.listdir(dump) if n.endswith('.png')]
    except OSError:
        return ''
    return max(names) if names else '(start)'
while child.poll() is None:
    try:
        with open(f'/proc/{child.pid}/status') as f:
            kb = next(int(l.split()[1]) for l in f if l.startswith('VmRSS:'))
    except (OSError, StopIteration):
        break
    step = newest()
    per_shot[step] = max(per_shot.get(step, 0), kb)
    if kb > peak:
        peak, peak_at = kb, step
    time.sleep(0.01)
with open(out, 'w') as f:
    f.write(f'peak {peak} kB after {peak_at}\n')
    for step in sorted(per_shot):
        f.write(f'{step} {per_shot[step]}\n')
sys.exit(child.returncode)
