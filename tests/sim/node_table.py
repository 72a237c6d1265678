#!/usr/bin/env python3
"""Works out the node table of track_node_table_test.cpp.

Run it from anywhere: python3 tests/sim/node_table.py > /tmp/table.inc, then
paste the printed arrays into the test.

It follows the written rules of node generation step by step, on its own:
it shares no code with the game. Values the rules keep between steps are
rounded to single precision (f32 below), everything in between is a Python
float (a double), and the trigonometry comes from Python's math module.

Two tracks:
  - the start-up circle: control point i at angle = degToRad * i / 32 * 360
    (each operation rounded to single), position (cos, 0, sin);
  - a hilly track: the same angles, x stretched by 1.5 and the height
    0.03125 * ((5 * i) mod 7), so the road climbs and drops in steps of 1/32.
"""
import math
import struct


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def vec(x, y, z):
    return [f32(x), f32(y), f32(z)]


DEG_TO_RAD = f32(0.017453292222222219)
SEGMENTS = 32
NODES = SEGMENTS * 16


def angle(i):
    return f32(f32(f32(DEG_TO_RAD * i) / 32) * 360)


def circle():
    return [vec(math.cos(angle(i)), 0.0, math.sin(angle(i))) for i in range(SEGMENTS)]


def hills():
    return [vec(1.5 * f32(math.cos(angle(i))), 0.03125 * ((5 * i) % 7), math.sin(angle(i))) for i in range(SEGMENTS)]


def length(v):
    return math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])


def face_normal(p1, p2, p3):
    d1 = [f32(p2[k] - p1[k]) for k in range(3)]
    d2 = [f32(p3[k] - p1[k]) for k in range(3)]
    l1, l2 = f32(length(d1)), f32(length(d2))
    u = [f32(c / l1) for c in d1]
    v = [f32(c / l2) for c in d2]
    n = vec(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    ln = f32(length(n))
    return [f32(c / ln) for c in n]


def tenth(v):
    ln = f32(length(v))
    return [f32(c / (ln * 10.0)) for c in v]


def build(control):
    pos = []
    # 1. The quadratic curve of each segment, 16 nodes each.
    for s in range(SEGMENTS):
        kp, ks, kq = control[(s - 1) % SEGMENTS], control[s], control[(s + 1) % SEGMENTS]
        d1 = [f32((ks[k] - kp[k]) / 2) for k in range(3)]
        d2 = [f32((kq[k] - ks[k]) / 2) for k in range(3)]
        a = [f32(kp[k] + d1[k]) for k in range(3)]
        for j in range(16):
            t = j / 16
            q1 = [f32(a[k] + t * d1[k]) for k in range(3)]
            q2 = [f32(ks[k] + t * d2[k]) for k in range(3)]
            pos.append([f32(q1[k] + t * (q2[k] - q1[k])) for k in range(3)])
    # 2. Half a step forward, in place (the last node uses the new node 0).
    for n in range(NODES):
        q = pos[(n + 1) % NODES]
        pos[n] = [f32((pos[n][k] + q[k]) / 2) for k in range(3)]
    # 3. Forward: to the next node, not normalised.
    fwd = [[f32(pos[(n + 1) % NODES][k] - pos[n][k]) for k in range(3)] for n in range(NODES)]
    # 4. Frame and bank.
    quarter = 90 * DEG_TO_RAD
    side, up, bank = [None] * NODES, [None] * NODES, [0.0] * NODES
    for n in range(NODES):
        p, F, G = pos[n], fwd[n], fwd[(n - 1) % NODES]
        lf = f32(length(F))
        f = [f32(c / (lf * 10)) for c in F]
        r = f32(length(f))
        yaw = math.atan2(f[2], f[0])
        dot = G[0] * F[0] + G[1] * F[1] + G[2] * F[2]
        cosine = -dot / math.sqrt((G[0] ** 2 + G[1] ** 2 + G[2] ** 2) * (F[0] ** 2 + F[1] ** 2 + F[2] ** 2))
        cosine = max(-1.0, min(1.0, cosine))
        turn = 3.14159 - math.acos(cosine)
        cross = G[0] * F[2] - G[2] * F[0]
        sign = 1 if cross > 0 else (-1 if cross < 0 else 0)
        roll = 2 * turn * sign + quarter
        heading = quarter + yaw
        side[n] = vec(math.sin(roll) * r * math.cos(heading), math.cos(roll) * r,
                      math.sin(roll) * r * math.sin(heading))
        bank[n] = f32(2 * turn * sign * 180 / 3.14159 * 1.5)
        normal = face_normal(p, [f32(p[k] + F[k]) for k in range(3)], [f32(p[k] + side[n][k]) for k in range(3)])
        up[n] = [f32(-normal[k] + f32(side[n][k] / 10)) for k in range(3)]
    # 5. Bank smoothed, three rounds, in place.
    for _ in range(3):
        for n in range(NODES):
            bank[n] = f32((bank[(n + 1) % NODES] + bank[n] + bank[(n - 1) % NODES]) / 3)
    # 6. Up, then side, smoothed, three rounds, in place, back to length 0.1.
    for _ in range(3):
        for n in range(NODES):
            for v in (up, side):
                mean = [f32((v[(n + 1) % NODES][k] + v[n][k] + v[(n - 1) % NODES][k]) / 3) for k in range(3)]
                v[n] = tenth(mean)
    return pos, fwd, side, up, bank


def g(x):
    text = '%.9g' % x  # nine digits give the single back exactly
    return text if ('.' in text or 'e' in text) else text + '.0'


def print_track(name, control, nodes):
    pos, fwd, side, up, bank = build(control)
    print('// %s: control points, then node, position, forward, side, up, bank.' % name)
    print('const Vec3f k%sControl[32] = {' % name)
    for c in control:
        print('    {%sf, %sf, %sf},' % tuple(g(x) for x in c))
    print('};')
    print('const NodeRow k%sNodes[] = {' % name)
    for n in nodes:
        row = [n] + pos[n] + fwd[n] + side[n] + up[n] + [bank[n]]
        print('    {%d, {%sf, %sf, %sf}, {%sf, %sf, %sf}, {%sf, %sf, %sf}, {%sf, %sf, %sf}, %sf},'
              % tuple([row[0]] + [g(x) for x in row[1:]]))
    print('};')


print_track('Circle', circle(), [0, 1, 100, 257, 510, 511])
print_track('Hills', hills(), [0, 37, 200, 333, 511])
