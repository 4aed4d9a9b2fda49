# The latency of a bare pseudo-terminal, with nothing of the application on it: a writer paces
# position lines a byte at a time at 115200 baud on the master, as the stream benchmark's
# simulated receiver does, and a reader waits in poll() on the slave. Latency is from the last
# byte of a line written to the reader holding it. Compare its tail with stream_bench sweep run
# at the same time on the same cores.
#
# Usage: python3 bench/bare_pty.py <lines per second> <seconds>
import os, pty, select, sys, threading, time, tty
rate = float(sys.argv[1]); seconds = float(sys.argv[2]); byte_time = 10 / 115200
master, slave = pty.openpty()
tty.setraw(slave)
n = int(rate * seconds); ends = [0.0] * n; got = [0.0] * n
def reader():
    buf = b''; k = 0
    p = select.poll(); p.register(slave, select.POLLIN)
    while k < n:
        if not p.poll(10):
            continue
        buf += os.read(slave, 1024)
        while b'\n' in buf and k < n:
            got[k] = time.monotonic(); k += 1
            buf = buf[buf.index(b'\n') + 1:]
t = threading.Thread(target=reader); t.start()
start = time.monotonic()
for i in range(n):
    due = start + i / rate
    while time.monotonic() < due:
        time.sleep(max(0, min(due - time.monotonic(), 0.001)))
    line = b'%d.%03d\tMM\t%d\n' % (i // 1000, i % 1000, i % 8 + 1)
    for j, b in enumerate(line):
        if j:
            time.sleep(byte_time)
        os.write(master, bytes([b]))
    ends[i] = time.monotonic()
t.join()
lat = sorted((g - e) * 1000 for g, e in zip(got, ends))
print('rate %g: p50 %.2f p99 %.2f max %.2f ms' % (rate, lat[len(lat) // 2], lat[int(0.99 * (len(lat) - 1) + 0.5)], lat[-1]))
