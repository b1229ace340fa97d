#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes data/Genie.acs: the genie's 76 animations as keyframes of pose values.

Run by developers after changing an animation (the build only copies the result):

    python3 tools/make_genie.py            # writes data/Genie.acs
    python3 tools/make_genie.py -o x.acs   # somewhere else

The file format is described in data/README.md. Every animation starts from the rest pose (the
loader puts it at t=0) and, unless it hands over to a "...Return" animation or hides the genie,
ends there. Arm poses are given as where the wrist should go; arm_to() turns that into shoulder
and elbow angles with the same bone lengths as the renderer.
"""

import argparse
import json
import math
import os
import sys

# ---- the figure, as the renderer draws it (logical px, origin at the waist, y down) ----------
# The arm bones go into the file as its "rig": the renderer draws the arms and the player blends
# them with the same values, so change them here and nowhere else.
RIG = {'shoulderX': 19.0, 'shoulderY': -26.0, 'upperArm': 17.0, 'forearm': 15.0,
       # the arm channels count from a relaxed hang, not from straight down
       'restShoulder': 12.0, 'restElbow': 28.0}
SHOULDER_X, SHOULDER_Y = RIG['shoulderX'], RIG['shoulderY']
UPPER_ARM, FOREARM = RIG['upperArm'], RIG['forearm']
REST_SHOULDER, REST_ELBOW = RIG['restShoulder'], RIG['restElbow']
HEAD = (0.0, -47.0)       # head centre at rest
CHIN = (0.0, -30.0)
EAR_X = 14.0
EYE_Y = -48.0
NECK_Y = -31.0
HEAD_ABOVE_NECK = 16.0
HEAD_RX = 16.5

FRAME_WIDTH = 180         # the stage window: room for a gesture or a flight to either side
FRAME_HEIGHT = 236        # and for raised arms, the lightbulb and the z's above, a dive below

OPEN, FIST, POINT, THUMB, CUP, PALM_UP = 0, 1, 2, 3, 4, 5


# A forearm turned right toward the viewer is drawn this much shorter (Skeleton::kForwardShortening).
FORWARD_SHORTENING = 0.7

PALM = 5.0                # the palm's centre lies this far beyond the wrist


def arm_to(side, x, y, elbow_out=True):
    """Shoulder and elbow angles that put the palm of one arm at (x, y).

    side is 'l' (the viewer's left arm) or 'r'. The elbow goes outward, away from the body,
    unless elbow_out is False (inward) or 'down' (the lower of the two, for a hand brought up to
    the face). Targets out of reach are pulled in along the same line.
    """
    m = -1.0 if side == 'l' else 1.0
    sx, sy = m * SHOULDER_X, SHOULDER_Y
    dx, dy = x - sx, y - sy
    d = math.hypot(dx, dy)
    fore_len = FOREARM + PALM
    d = min(max(d, abs(UPPER_ARM - fore_len) + 0.5), UPPER_ARM + fore_len - 0.05)
    # Out of reach: aim along the same line.
    x, y = sx + dx * d / max(math.hypot(dx, dy), 1e-6), sy + dy * d / max(math.hypot(dx, dy), 1e-6)
    # Arm angles: 0 hangs down, positive swings outward (towards m * x).
    target = math.degrees(math.atan2(m * dx, dy))
    cos_a = (UPPER_ARM ** 2 + d ** 2 - fore_len ** 2) / (2 * UPPER_ARM * d)
    alpha = math.degrees(math.acos(max(-1.0, min(1.0, cos_a))))
    best = None
    for upper in (target + alpha, target - alpha):
        ex = sx + m * math.sin(math.radians(upper)) * UPPER_ARM
        ey = sy + math.cos(math.radians(upper)) * UPPER_ARM
        # Direction of the forearm, in the same angle convention.
        fore = math.degrees(math.atan2(m * (x - ex), y - ey))
        elbow = upper - fore
        elbow = (elbow + 180.0) % 360.0 - 180.0
        # Raised arms pass 180 degrees; keep them on this side so keyframes blend the short way.
        upper = (upper + 100.0) % 360.0 - 100.0
        outward = m * ex
        score = ey if elbow_out == 'down' else outward if elbow_out else -outward
        if best is None or score > best[0]:
            best = (score, upper, elbow)
    _, upper, elbow = best
    prefix = 'left' if side == 'l' else 'right'
    return {prefix + 'Shoulder': round(upper - REST_SHOULDER, 1),
            prefix + 'Elbow': round(elbow - REST_ELBOW, 1)}


# A side named in an animation is the genie's own, as in a stage direction: facing the viewer, its
# left is the viewer's right, where x grows. Channels keep the viewer's sides. Flights (Move*) are
# the exception: they go where they say on the screen.
OWN_LEFT, OWN_RIGHT = 1, -1


def ear_base(side, headTilt=0.0, headTurn=0.0, headNod=0.0, bow=0.0):
    """Where one ear joins the head in a pose, as the renderer puts it: a cupped hand goes here."""
    m = -1.0 if side == 'l' else 1.0
    bow_sin = math.sin(math.radians(bow))
    bow_k = 1.0 - 0.32 * max(0.0, bow_sin) + 0.1 * min(0.0, bow_sin)
    nod = max(-1.0, min(1.5, headNod + 0.9 * max(0.0, bow_sin)))
    # Deep in a bow the crown turns toward the viewer: the head is foreshortened, the face lower.
    tip = max(0.0, min(1.0, (bow_sin - 0.25) / 0.6))
    squash = 0.06 * min(1.0, abs(nod))
    grow = 1.0 + 0.06 * max(0.0, bow_sin)
    x = (m * (HEAD_RX - 2.0) - headTurn * 2.0) * grow * (1.0 + 0.3 * squash)
    y = (0.5 + 0.3 * (4.5 * nod + 5.0 * tip)) * grow * (1.0 - squash) * (1.0 - 0.08 * tip)
    x += headTurn * 1.5
    y += -HEAD_ABOVE_NECK + max(0.0, bow_sin) * 5.0 + tip * 3.0 + nod * (2.5 if nod > 0 else 3.0)
    c, s = math.cos(math.radians(headTilt)), math.sin(math.radians(headTilt))
    return (x * c - y * s, NECK_Y * bow_k + x * s + y * c)


def arms(left=None, right=None, lh=None, rh=None):
    """Both arms at once: left/right are (x, y) or (x, y, elbow_out) wrist targets."""
    out = {}
    if left is not None:
        out.update(arm_to('l', *left))
    if right is not None:
        out.update(arm_to('r', *right))
    if lh is not None:
        out['leftHand'] = lh
    if rh is not None:
        out['rightHand'] = rh
    return out


# On the way between the hip and beside the head the right hand swings out to the side first, the
# elbow low and the forearm out, so that it rises and falls outside the body's outline instead of
# the forearm folding across the chest and face.
SIDE_WAY = arms(right=(43, -25, False))


def bent(side, upper, fore, forward=None):
    """One arm by where its bones point, in degrees from hanging, outward positive: the upper arm
    and the forearm (180 is straight up). For passing poses the wrist targets cannot pin down.
    forward turns the forearm toward the viewer (0 .. 1), drawn short."""
    prefix = 'left' if side == 'l' else 'right'
    bend = (upper - fore + 180.0) % 360.0 - 180.0
    out = {prefix + 'Shoulder': round(upper - REST_SHOULDER, 1), prefix + 'Elbow': round(bend - REST_ELBOW, 1)}
    if forward is not None:
        out[prefix + 'Forward'] = forward
    return out


def both(upper, fore, forward=None, left=True, right=True, spread=(0.0, 0.0)):
    """bent() for both arms; spread adds to the left arm's angles so that the two are not mirrors."""
    out = {}
    if left:
        out.update(bent('l', upper + spread[0], fore + spread[1], forward))
    if right:
        out.update(bent('r', upper, fore, forward))
    return out


# A hand coming down from beside the head: the elbow drops first with the forearm still up, then
# the hand comes down past the hip, so that nothing folds across the chest.
ELBOW_DOWN = (26.0, 160.0, 0.15)
FOREARM_OUT = (8.0, 36.0)


# The elbow leads out a little, the hand still close by the hip; the forearm then turns over past
# level toward the viewer (the third value), seen short, so that no frame shows it held out flat.
TOWARD = 0.8
# Above level the forearm is mostly turned back into the picture, ready for the key after.
TOWARD_ABOVE = 0.5
LEAD_LOW = (20.0, 18.0, 0.25)
LEAD_BELOW = (24.0, 62.0, TOWARD)
LEAD_ABOVE = (34.0, 124.0, TOWARD_ABOVE)
LEAD_TURN = 70
# Coming down the elbow stays low by the side, so the hand comes in to the hip, not out past it.
LEAD_DOWN_ABOVE = (22.0, 130.0, TOWARD_ABOVE)
LEAD_DOWN_BELOW = (14.0, 54.0, TOWARD)


def lower_hands(a, t, left=True, right=True, lag=60, step=85, vary=(4.0, -8.0)):
    """Breakdowns for hands coming down from beside the head, from t; the genie's left arm (the
    viewer's right) leads and the other trails it by lag ms, a little wider. The key at rest comes
    after."""
    passes = [(0, ELBOW_DOWN, 'in'), (step - LEAD_TURN, LEAD_DOWN_ABOVE, 'linear'),
              (step, LEAD_DOWN_BELOW, 'linear')]
    _arm_passes(a, t, passes, left, right, lag, vary)


def raise_hands(a, t, left=True, right=True, lag=60, step=110, vary=(4.0, -8.0)):
    """The same way up: the elbow out first, the hand close by the hip, then the forearm over."""
    passes = [(0, LEAD_LOW, 'in'), (step - LEAD_TURN, LEAD_BELOW, 'linear'), (step, LEAD_ABOVE, 'linear')]
    _arm_passes(a, t, passes, left, right, lag, vary)


def _arm_passes(a, t, passes, left, right, lag, vary):
    keys = []
    for dt, (up, fore, *forward), ease in passes:
        forward = forward[0] if forward else 0.0
        if right:
            keys.append((t + dt, both(up, fore, forward, left=False), ease))
        if left:
            keys.append((t + dt + lag, both(up, fore, forward, right=False, spread=vary), ease))
    # Only the first sets off from a stop: a key between one arm's passes carries the other on.
    for i, (when, values, ease) in enumerate(sorted(keys, key=lambda k: k[0])):
        a.via(when, values, ease=ease if i == 0 else 'linear')


def cup_behind_ear(**head):
    """The right palm's target for a hand cupped just behind the right ear in that head pose:
    up and out from where the ear joins the head, so that the cup shows round the ear (the
    renderer draws the ear again over a cupped hand). Key it with CUP_WRIST."""
    x, y = ear_base('r', **head)
    return (x + 9.0, y - 4.0, True)


CUP_WRIST = -20


def pose(*parts, **values):
    out = {}
    for p in parts:
        out.update(p)
    out.update(values)
    unknown = set(out) - set(CHANNELS)
    if unknown:
        raise ValueError('not pose values: ' + ', '.join(sorted(unknown)))
    return out


REST_ARMS = {'leftShoulder': 0, 'leftElbow': 0, 'rightShoulder': 0, 'rightElbow': 0,
             'leftHand': OPEN, 'rightHand': OPEN, 'leftWrist': 0, 'rightWrist': 0,
             'leftForward': 0, 'rightForward': 0}
REST_FACE = {'headTilt': 0, 'headTurn': 0, 'headNod': 0, 'gazeX': 0, 'gazeY': 0,
             'lidLeft': 0, 'lidRight': 0, 'browLeft': 0, 'browRight': 0, 'mouthOpen': 0,
             'mouthWidth': 0, 'smile': 0, 'teeth': 0, 'worry': 0, 'blush': 0, 'ears': 0}
REST_BODY = {'bodyX': 0, 'bodyY': 0, 'bodyRotation': 0, 'scale': 1, 'scaleX': 1, 'opacity': 1,
             'bow': 0, 'tailSwing': 0, 'trailX': 0, 'trailY': 0}
REST_PROPS = {'scroll': 0, 'quill': 0, 'binoculars': 0, 'lightbulb': 0, 'cloud': 0,
              'smoke': 0, 'sparkles': 0, 'sleep': 0}
FORWARD_CHANNELS = ('leftForward', 'rightForward')
CHANNELS = list(REST_ARMS) + list(REST_FACE) + list(REST_BODY) + list(REST_PROPS)
REST = pose(REST_ARMS, REST_FACE, REST_BODY, REST_PROPS)


# The player's easings (src/core/character/timeline.cpp), for filling in breakdowns.
EASE_AT = {
    'inOut': lambda t: t * t * t * (t * (t * 6 - 15) + 10),
    'in': lambda t: t ** 3,
    'out': lambda t: 1 - (1 - t) ** 3,
    'back': lambda t: 1 - (1 - t) ** 3 * (1 + t * (3 + t * (6 - 22 * t))),
    'linear': lambda t: t,
    'hold': lambda t: 0.0 if t < 1 else 1.0,
}
EASES = tuple(EASE_AT)


def _arm_between(side, a, b, k, forward=(0.0, 0.0)):
    """Shoulder and elbow channels k of the way from a to b (each a (shoulder, elbow) pair) with
    the wrist on the straight line between, the elbow bent the way both are. Blended angles where
    they bend opposite ways (the player crosses those over its own way) or the forearm does not
    turn past level."""
    ja = (a[0] + REST_SHOULDER, a[1] + REST_ELBOW)
    jb = (b[0] + REST_SHOULDER, b[1] + REST_ELBOW)
    prefix = side
    plain = {prefix + 'Shoulder': a[0] + (b[0] - a[0]) * k, prefix + 'Elbow': a[1] + (b[1] - a[1]) * k}
    # Only where the forearm turns between up and down: elsewhere the two paths hardly differ.
    if (ja[1] >= 0) != (jb[1] >= 0) or abs(ja[1]) < 1e-3 or abs(jb[1]) < 1e-3 or \
            ((ja[0] - ja[1]) > 90.0) == ((jb[0] - jb[1]) > 90.0):
        return plain

    def seen(f):
        return FOREARM * (1.0 - FORWARD_SHORTENING * max(0.0, min(1.0, f)))

    def wrist(j, fore_len):
        up, fore = math.radians(j[0]), math.radians(j[0] - j[1])
        return (UPPER_ARM * math.sin(up) + fore_len * math.sin(fore), UPPER_ARM * math.cos(up) + fore_len * math.cos(fore))

    (ax, ay), (bx, by) = wrist(ja, seen(forward[0])), wrist(jb, seen(forward[1]))
    fl = seen(forward[0] + (forward[1] - forward[0]) * k)
    x, y = ax + (bx - ax) * k, ay + (by - ay) * k
    r = min(max(math.hypot(x, y), abs(UPPER_ARM - fl) + 1e-3), UPPER_ARM + fl)
    sign = 1.0 if ja[1] >= 0 else -1.0
    toward = math.degrees(math.atan2(x, y))
    opening = math.degrees(math.acos(max(-1.0, min(1.0, (UPPER_ARM ** 2 + r * r - fl ** 2) / (2 * UPPER_ARM * r)))))
    bend = 180.0 - math.degrees(math.acos(max(-1.0, min(1.0, (UPPER_ARM ** 2 + fl ** 2 - r * r) / (2 * UPPER_ARM * fl)))))
    upper, bend = toward + sign * opening, sign * bend
    # Near the blended angles, so that the channels do not wrap round on the way.
    near_u, near_b = ja[0] + (jb[0] - ja[0]) * k, ja[1] + (jb[1] - ja[1]) * k
    upper = near_u + (upper - near_u + 180.0) % 360.0 - 180.0
    bend = near_b + (bend - near_b + 180.0) % 360.0 - 180.0
    return {prefix + 'Shoulder': upper - REST_SHOULDER, prefix + 'Elbow': bend - REST_ELBOW}


class Anim:
    """One animation under construction: keyframes in time order, values carry over."""

    def __init__(self, name, loop_from=None, hides=False, returns_to=None):
        self.name = name
        self.frames = []
        self.loop_from = loop_from
        self.hides = hides
        self.returns_to = returns_to

    def at(self, t, values=None, ease='inOut', **more):
        # A pose passed where the easing goes would be written out as one and read as inOut.
        if ease not in EASES:
            raise ValueError('%s: keyframe at %d: no easing %r' % (self.name, t, ease))
        v = pose(values or {}, **more)
        if self.frames and t < self.frames[-1]['t']:
            raise ValueError('%s: keyframe at %d goes back in time' % (self.name, t))
        self.frames.append({'t': int(t), 'ease': ease, 'pose': v})
        return self

    def via(self, t, values=None, ease='in', **more):
        """A breakdown: the channels given pass through these values at t (a hand led round the
        outside on its way up); every other channel keeps on its way from the key before to the
        key after, as if this one were not there. Filled in by to_json()."""
        self.at(t, values, ease, **more)
        self.frames[-1]['via'] = True
        return self

    def via_among(self, t, values=None, ease='inOut', **more):
        """A breakdown laid in among keys already made, in its place in time."""
        i = next(k for k, f in enumerate(self.frames) if f['t'] > t)
        self.frames.insert(i, {'t': int(t), 'ease': ease, 'pose': pose(values or {}, **more), 'via': True})
        return self

    def key_at(self, t):
        return next(f for f in self.frames if f['t'] == t and not f.get('via'))

    def _fill_vias(self):
        # Each channel runs from the last frame that names it (a key names every channel, a
        # breakdown only its own) to the next, so that one arm's breakdowns can fall between the
        # other's and each still passes through its own.
        full, carried = [], dict(REST)
        for f in self.frames:
            if not f.get('via'):
                carried.update(f['pose'])
                full.append(dict(carried))
            else:
                full.append(None)
        named = [set(CHANNELS) if not f.get('via') else set(f['pose']) for f in self.frames]
        for i, f in enumerate(self.frames):
            if not f.get('via'):
                continue
            if not any(full[j] is not None for j in range(i + 1, len(self.frames))):
                raise ValueError('%s: breakdown at %d has no key after it' % (self.name, f['t']))
            spans = {}
            for c in CHANNELS:
                if c in named[i] or c in ('leftHand', 'rightHand'):
                    continue
                j0 = next((j for j in range(i - 1, -1, -1) if c in named[j]), None)
                j1 = next(j for j in range(i + 1, len(self.frames)) if c in named[j])
                t0 = self.frames[j0]['t'] if j0 is not None else 0
                v0 = REST[c] if j0 is None else (full[j0][c] if full[j0] is not None else self.frames[j0]['pose'][c])
                nxt = self.frames[j1]
                v1 = full[j1][c] if full[j1] is not None else nxt['pose'][c]
                if v0 == v1:
                    continue
                u = (f['t'] - t0) / max(1, nxt['t'] - t0)
                if nxt['ease'] == 'hold':
                    f['pose'][c] = v0
                else:
                    k = EASE_AT[nxt['ease']](u)
                    f['pose'][c] = v0 + (v1 - v0) * k
                    spans[c] = (j0, j1, v0, v1, k)
            # The player moves a hand along the straight line between its keys; blending the
            # angles instead swings the forearm out level on the way down, so an arm filled in
            # here goes where the player would have had it.
            for side in ('left', 'right'):
                sc, ec = side + 'Shoulder', side + 'Elbow'
                if sc in spans and ec in spans and spans[sc][:2] == spans[ec][:2]:
                    (_, _, s0, s1, k), (_, _, e0, e1, _) = spans[sc], spans[ec]
                    fc = side + 'Forward'
                    if fc in spans:
                        turn = spans[fc][2:4]
                    elif fc in f['pose']:
                        turn = (f['pose'][fc],) * 2
                    else:
                        j0 = next((j for j in range(i - 1, -1, -1) if fc in named[j]), None)
                        turn = (REST[fc] if j0 is None else (full[j0] or self.frames[j0]['pose'])[fc],) * 2
                    f['pose'].update(_arm_between(side, (s0, e0), (s1, e1), k, turn))
        # A forearm turned toward the viewer is a passing thing: a key holds the turn it carries on
        # from the key before, never one a breakdown between them passed through.
        for f, state in zip(self.frames, full):
            if state is not None:
                for c in FORWARD_CHANNELS:
                    f['pose'].setdefault(c, state[c])
            f['via'] = False

    def rest(self, t, ease='inOut'):
        return self.at(t, REST, ease)

    def end(self):
        return self.frames[-1]['t']

    def to_json(self):
        self._fill_vias()
        out = {'name': self.name}
        if self.loop_from is not None:
            out['loop'] = True
            out['loopFrom'] = int(self.loop_from)
        if self.hides:
            out['hides'] = True
        if self.returns_to:
            out['returnsTo'] = self.returns_to
        frames = []
        # A key lists only what changes: the reader carries every other value on from the key
        # before (from rest at the start), so a repeated value is dropped without changing a frame.
        carried = dict(REST)
        for f in self.frames:
            k = {'t': f['t']}
            if f['ease'] != 'inOut':
                k['ease'] = f['ease']
            pose = {n: round(v, 3) if isinstance(v, float) else v for n, v in f['pose'].items()}
            changed = {n: v for n, v in pose.items() if n not in carried or carried[n] != v}
            carried.update(pose)
            if changed:
                k['pose'] = changed
            frames.append(k)
        out['keyframes'] = frames
        return out


def blink(a, t, both=True, hold=70):
    """A quick blink starting at t: lids shut and open again in about 0.2 s."""
    a.at(t, lidLeft=0, lidRight=0)
    a.at(t + 70, ease='in', lidLeft=1, lidRight=1 if both else 0)
    a.at(t + 70 + hold, ease='hold', lidLeft=1, lidRight=1 if both else 0)
    a.at(t + 170 + hold, ease='out', lidLeft=0, lidRight=0)


# ---- the animations -------------------------------------------------------------------------

# Poses that a family of animations shares: one animation leaves the genie there and the next
# (a "...Continued", "...Blink" or "...Return") picks it up from the same values.
LOOK = {
    # Down, the head nods well over and the pupils sit low; the lids drop only as far as they follow
    # the pupils, and the brows lift a little, curious, so that it reads as a look, not a doze.
    'Down': {'headNod': 1.1, 'gazeY': 1.0, 'gazeX': 0, 'lidLeft': 0.22, 'lidRight': 0.22, 'bow': 9,
             'browLeft': 0.35, 'browRight': 0.3},
    'Left': {'headTurn': 0.85 * OWN_LEFT, 'gazeX': OWN_LEFT, 'gazeY': 0, 'headTilt': 4 * OWN_LEFT,
             'bodyRotation': 2 * OWN_LEFT},
    'Right': {'headTurn': 0.85 * OWN_RIGHT, 'gazeX': OWN_RIGHT, 'gazeY': 0, 'headTilt': 4 * OWN_RIGHT,
              'bodyRotation': 2 * OWN_RIGHT},
    # Up, the chin goes well back and the head tips to one side, so that the look reads from the
    # head as well as the pupils.
    'Up': {'headNod': -0.9, 'gazeY': -1.0, 'gazeX': 0, 'browLeft': 0.5, 'browRight': 0.5},
}

# Both arms high, ready to wave.
ATTENTION = pose(arms(left=(-30, -58), right=(30, -58), lh=OPEN, rh=OPEN), browLeft=1, browRight=1,
                 mouthOpen=0.6, smile=0.6, teeth=0.5, bodyY=-4, ears=0.4)

# Writing on the open scroll, held by its rollers at the waist. The scroll hangs from the left fist
# and is 40 px wide open, so the right fist sits 40 px further on; held low enough that the elbows hang.
SCROLL_Y = -1.0
SCROLL_L = (-20.5, SCROLL_Y, True)


def scroll_arms(dy=0.0, width=40.0, rdy=0.0):
    return arms(left=(SCROLL_L[0], SCROLL_Y + dy, True),
                right=(SCROLL_L[0] + width, SCROLL_Y + dy + rdy, True), lh=FIST, rh=FIST)


SCROLL_ARMS = scroll_arms()

# Read, the scroll is held up before the chest with the elbows down by the sides and the forearms
# turned toward the viewer (seen short), so that nothing spreads wide; the head bows over it.
# Written on, it stays low, a desk at the waist. The fists sit this far up and apart, on the rollers.
CLOSE_SCROLL_Y = -7.0
CLOSE_SCROLL_W = 30.0
SCROLL_TOWARD = 0.8


def scroll_hold_arm(side, x, y, forward):
    """arm_to() for a forearm turned toward the viewer by forward (0 .. 1), drawn that much
    shorter: the elbow out, as low as the seen length lets it."""
    m = -1.0 if side == 'l' else 1.0
    sx, sy = m * SHOULDER_X, SHOULDER_Y
    fore_len = FOREARM * (1.0 - FORWARD_SHORTENING * forward) + PALM
    dx, dy = x - sx, y - sy
    d = min(max(math.hypot(dx, dy), abs(UPPER_ARM - fore_len) + 0.5), UPPER_ARM + fore_len - 0.05)
    target = math.degrees(math.atan2(m * dx, dy))
    alpha = math.degrees(math.acos(max(-1.0, min(1.0, (UPPER_ARM ** 2 + d ** 2 - fore_len ** 2) / (2 * UPPER_ARM * d)))))
    upper = target + alpha
    ex, ey = sx + m * math.sin(math.radians(upper)) * UPPER_ARM, sy + math.cos(math.radians(upper)) * UPPER_ARM
    wx, wy = sx + dx * d / max(math.hypot(dx, dy), 1e-6), sy + dy * d / max(math.hypot(dx, dy), 1e-6)
    fore = math.degrees(math.atan2(m * (wx - ex), wy - ey))
    out = bent(side, upper, fore, round(forward, 3))
    return out


def close_scroll(dy=0.0, width=CLOSE_SCROLL_W, rdy=-1.0, forward=SCROLL_TOWARD):
    # The genie's left fist (the viewer's right) a little higher: the two arms are not mirrors.
    x = -width / 2
    return pose(scroll_hold_arm('l', x, CLOSE_SCROLL_Y + dy, forward),
                scroll_hold_arm('r', x + width, CLOSE_SCROLL_Y + dy + rdy, forward), leftHand=FIST, rightHand=FIST)


def scroll_opened(width):
    """The scroll value at which the renderer draws the rollers this far apart (it opens them
    2 * (2.6 + 17.4 * s) apart, s the smoothstep of (v - 0.1) / 0.9)."""
    lo, hi = 0.0, 1.0
    for _ in range(40):
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if mid * mid * (3 - 2 * mid) < (width / 2 - 2.6) / 17.4 else (lo, mid)
    return round(0.1 + 0.9 * lo, 3)


READ_ARMS = dict(close_scroll(), scroll=scroll_opened(CLOSE_SCROLL_W))
# Reading, the head nods well down, the pupils low and the lids following them only as far as eyes
# looking down would; the brows stay up a touch, interested, and the chest leans in after the head.
READING = pose(READ_ARMS, headNod=0.75, gazeY=1.0, gazeX=-0.4, lidLeft=0.3, lidRight=0.3, headTurn=-0.08,
               headTilt=-3, browLeft=0.2, browRight=0.25, bow=4)
READ_UP = pose(READ_ARMS, headNod=-0.15, gazeY=-0.4, gazeX=0.3, lidLeft=0, lidRight=0,
               browLeft=0.5, browRight=0.5, smile=0.3, headTurn=0.05, bow=0)

# Writing: the left hand holds the scroll, the right one the quill.
WRITE_ARMS_AT = lambda x, y: arms(left=SCROLL_L, right=(x, y, True), lh=FIST, rh=FIST)
# The nib rests on the parchment: the hand sits well below the top roller's edge, on the lines.
WRITE_Y = 0.0
WRITING = pose(WRITE_ARMS_AT(4, WRITE_Y), scroll=1, quill=1, headNod=0.35, gazeY=0.9, gazeX=0.1,
               lidLeft=0.2, lidRight=0.2, mouthWidth=-0.3, headTurn=0.02)
WRITE_UP = pose(WRITE_ARMS_AT(14, -14), scroll=1, quill=1, headNod=-0.15, gazeY=-0.4, gazeX=-0.3,
                lidLeft=0, lidRight=0, browLeft=0.5, browRight=0.5, smile=0.3, mouthWidth=0,
                headTurn=-0.05)


def smoother(x):
    x = min(1.0, max(0.0, x))
    return x * x * x * (x * (x * 6 - 15) + 10)


def layered(a, t0, t1, layers, step=60):
    """Keys from t0 to t1 sampled from independent layers, each a list of (t, {channel: value})
    eased from point to point on its own clock (or a function of t), so that the eyes, the head,
    the lids and the hands overlap instead of all stopping at one another's keys. Linear between
    the samples."""
    def value(points, t):
        if t <= points[0][0]:
            return points[0][1]
        for pa, pb in zip(points, points[1:]):
            ta, va, tb, vb = pa[0], pa[1], pb[0], pb[1]
            if t <= tb:
                # A point may name the easing that arrives at it: a hand passing a breakdown keeps
                # moving instead of stopping there.
                x = min(1.0, max(0.0, (t - ta) / max(1, tb - ta)))
                u = EASE_AT[pb[2]](x) if len(pb) > 2 else smoother(x)
                return {c: va[c] + (vb[c] - va[c]) * u for c in va}
        return points[-1][1]
    times = list(range(t0 + step, t1, step)) + [t1]
    for t in times:
        out = {}
        for points in layers:
            out.update(points(t) if callable(points) else value(points, t))
        a.at(t, ease='linear', **{c: round(v, 3) for c, v in out.items()})
    return t1


def track(*points, start=None):
    """One layer for layered(): points (t, {channel: value}[, ease]) where each point names only
    what it changes and the rest carries over from the point before (the first from start, or
    rest)."""
    names = set()
    for p in points:
        names |= set(p[1])
    # In channel order: the file must come out the same on every run.
    carried = {c: (start or REST).get(c, REST.get(c, 0)) for c in sorted(names, key=CHANNELS.index)}
    out = []
    for p in points:
        carried = dict(carried, **p[1])
        out.append((p[0], dict(carried)) + tuple(p[2:]))
    return out


def shapes(*changes):
    """A hand-shape layer for layered(): (t, {'leftHand': CUP}) steps, each taking hold at its
    time (a shape is never blended)."""
    def at(t):
        now = {}
        for tc, v in changes:
            if t >= tc:
                now.update(v)
        return now
    return at


def arm_layer(points):
    """An arm layer: (t, arms(...)) with the hand shapes dropped (they are keyed separately)."""
    return [(p[0], {c: v for c, v in p[1].items() if not c.endswith('Hand')}) + tuple(p[2:]) for p in points]


def settle_layers(end, base, t0, blink_at, gaze, head, lids):
    """Eyes, head and lids back on the held pose by end, with one blink at t0 + blink_at."""
    gaze.append((end, {'gazeX': base['gazeX'], 'gazeY': base['gazeY']}))
    head.append((end, {'headTurn': base['headTurn'], 'headNod': base['headNod']}))
    if blink_at is not None:
        b, lo = t0 + blink_at, base['lidLeft']
        lids += [(b, {'lidLeft': lo, 'lidRight': lo}), (b + 70, {'lidLeft': 1, 'lidRight': 1}),
                 (b + 120, {'lidLeft': 1, 'lidRight': 1}), (b + 240, {'lidLeft': lo, 'lidRight': lo})]
    lids.append((end, {'lidLeft': base['lidLeft'], 'lidRight': base['lidRight']}))


def breathing(t0, t1):
    """A layer for a long task held in the hands: one slow breath in and out over it, the weight
    easing a little to one side and back with the tail swinging after it."""
    still = dict(bodyY=0.0, scale=1.0, bodyX=0.0, tailSwing=0.0)
    span = t1 - t0
    return [(t0, still), (t0 + span * 2 // 5, dict(bodyY=-0.9, scale=1.012, bodyX=0.5, tailSwing=-0.2)),
            (t0 + span * 4 // 5, dict(bodyY=0.2, scale=1.0, bodyX=-0.3, tailSwing=0.15)), (t1, still)]


def read_hold(dx=0.0, dy=0.0, tilt=0.0, width=CLOSE_SCROLL_W):
    """The scroll held up before the chest as READ_ARMS, shifted by dx, lifted by -dy and tipped
    (the genie's left fist, the viewer's right, higher by tilt)."""
    x = -width / 2 + dx
    return dict(pose(scroll_hold_arm('l', x, CLOSE_SCROLL_Y + dy, SCROLL_TOWARD),
                     scroll_hold_arm('r', x + width, CLOSE_SCROLL_Y + dy - 1.0 - tilt, SCROLL_TOWARD)),
                scroll=scroll_opened(width))


def reading_hands(t0, lengths, page_at=None):
    """Hands that read along: the scroll drifts a little against the eyes on each line, tips one
    way and the other and comes up a touch for the next line; once the lower fist lets the roller
    slip and takes a fresh grip."""
    out, t = [], t0
    for i, ln in enumerate(lengths):
        side = 1.0 if i % 2 == 0 else -1.0
        if i == 0:
            # Straight away, then the regrip: the viewer's left fist slides down its roller and back up.
            out += [(t + 150, read_hold(dx=1.4, dy=0.8, tilt=1.4)), (t + 280, read_hold(dx=0.4, dy=0.6, tilt=3.0)),
                    (t + 430, read_hold(dx=-0.2, dy=0.0, tilt=0.5))]
        else:
            out.append((t + ln * 2 // 5, read_hold(dx=1.4, dy=0.8 - 0.5 * i, tilt=1.4 * side)))
        out.append((t + ln - 70, read_hold(dx=-1.2, dy=-0.5 - 0.5 * i, tilt=-1.0 * side)))
        t += ln
    if page_at is not None:
        out = [p for p in out if not t0 + page_at - 200 < p[0] < t0 + page_at + 650]
        # Settling the new page, a last small shift before the hold.
        after = t0 + page_at + 700
        if after < t + 150 and all(abs(p[0] - after) > 150 for p in out):
            out.append((after, read_hold(dx=-0.8, dy=-0.4, tilt=0.9)))
    return sorted(out, key=lambda p: p[0])


def read_layers(t0, lines, base, page_at=None, blink_at=None, line_ms=620, live=False):
    """Eyes run along each line and flick back; the head follows a little behind and dips a touch
    further down the page; one blink; a page turned on (the scroll rolled in and out again). live,
    the hands move the scroll along with the reading as well."""
    gaze, head, lids, hands = [(t0, {'gazeX': base['gazeX'], 'gazeY': base['gazeY']})], \
        [(t0, {'headTurn': base['headTurn'], 'headNod': base['headNod']})], \
        [(t0, {'lidLeft': base['lidLeft'], 'lidRight': base['lidRight']})], \
        [(t0, READ_ARMS)]
    t = t0
    lengths = [line_ms, line_ms - 90, line_ms + 80, line_ms - 40]
    for i in range(lines):
        ln = lengths[i % len(lengths)]
        # Down the page line by line; the pupils cannot go lower than the bottom of the eye, so
        # the head carries the rest.
        y = min(1.0, 0.85 + 0.05 * i)
        gaze += [(t + 120, {'gazeX': -0.5, 'gazeY': y}), (t + ln - 120, {'gazeX': 0.5, 'gazeY': y})]
        head += [(t + 200, {'headTurn': -0.09, 'headNod': base['headNod'] + 0.03 * i})]
        if i == 1:
            # A small nod halfway along the second line, as at something agreed with.
            head += [(t + ln // 2 - 60, {'headTurn': 0.0, 'headNod': base['headNod'] + 0.03 * i + 0.1}),
                     (t + ln // 2 + 120, {'headTurn': 0.03, 'headNod': base['headNod'] + 0.03 * i})]
        head += [(t + ln - 40, {'headTurn': 0.1, 'headNod': base['headNod'] + 0.03 * i + 0.03})]
        t += ln
    end = t + 250
    settle_layers(end, base, t0, blink_at, gaze, head, lids)
    if page_at is not None:
        p = t0 + page_at
        # The right roller rolls in a little and out again; both fists lift the page to the eyes.
        narrower = CLOSE_SCROLL_W - 4.0
        hands += [(p, READ_ARMS),
                  (p + 220, dict(close_scroll(dy=-2.0, width=narrower, rdy=-2.0), scroll=scroll_opened(narrower))),
                  (p + 480, READ_ARMS)]
    if live:
        hands = sorted(hands + reading_hands(t0, [lengths[i % len(lengths)] for i in range(lines)], page_at),
                       key=lambda p: p[0])
    hands.append((end, READ_ARMS))
    return end, [gaze, head, lids, arm_layer(hands), breathing(t0, end)]


def write_layers(t0, lines, base, dip_after=None, blink_at=None, touch_up=None):
    """The quill runs along each line in strokes of uneven length and time, the eyes and (a little)
    the head following it; between lines it lifts back to the start; once a cycle it rises and dips
    twice as if into ink while the head nods; one blink. touch_up, (ms, x, y) points, replaces the
    ink with a pause on the page: the quill goes back over what is written, just above the parchment."""
    def at(x, y):
        return WRITE_ARMS_AT(x, y)
    bx, by = 4.0, WRITE_Y
    hand = [(t0, at(bx, by))]
    gaze = [(t0, {'gazeX': base['gazeX'], 'gazeY': base['gazeY']})]
    head = [(t0, {'headTurn': base['headTurn'], 'headNod': base['headNod']})]
    lids = [(t0, {'lidLeft': base['lidLeft'], 'lidRight': base['lidRight']})]
    t = t0
    strokes = [(4.0, 170), (6.0, 230), (3.0, 140), (5.5, 210), (4.5, 190)]
    for i in range(lines):
        y = WRITE_Y - 1.5 + 3.0 * i
        x = -6.0
        hand.append((t + 200, at(x, y)))
        t += 200
        for k in range(4):
            dx, ms = strokes[(i * 2 + k) % len(strokes)]
            x += dx
            hand.append((t + ms, at(x, y + (1.2 if k % 2 else 0.0))))
            gaze.append((t + ms, {'gazeX': -0.4 + (x + 6.0) * 0.05, 'gazeY': 0.85 + 0.05 * i}))
            head.append((t + ms + 60, {'headTurn': -0.08 + (x + 6.0) * 0.011, 'headNod': base['headNod'] + 0.03 * i}))
            t += ms
        if dip_after == i and touch_up:
            # Back along the line to dot and cross what is written, the eyes on the nib and the
            # head nodding at each touch.
            for ms, x, y in touch_up:
                hand.append((t + ms, at(x, y)))
                gaze.append((t + ms - 60, {'gazeX': -0.4 + (x + 6.0) * 0.05, 'gazeY': 0.95}))
                head.append((t + ms + 40, {'headTurn': -0.08 + (x + 6.0) * 0.011,
                                           'headNod': base['headNod'] + (0.08 if y > -2 else -0.02)}))
            t += touch_up[-1][0]
        elif dip_after == i:
            # Up to the ink and back: two dips, the head nodding along.
            hand += [(t + 220, at(15, -17)), (t + 330, at(15.5, -14)), (t + 440, at(15, -17)),
                     (t + 540, at(15.5, -14.5)), (t + 700, at(12, -16))]
            # The eyes go to the ink first and the hand follows them.
            gaze.append((t + 150, {'gazeX': 0.5, 'gazeY': 0.3}))
            head += [(t + 260, {'headTurn': 0.1, 'headNod': base['headNod'] - 0.1}),
                     (t + 420, {'headTurn': 0.11, 'headNod': base['headNod'] + 0.02}),
                     (t + 620, {'headTurn': 0.1, 'headNod': base['headNod'] - 0.05})]
            t += 700
        else:
            t += 120
    end = t + 260
    hand.append((end, at(bx, by)))
    settle_layers(end, base, t0, blink_at, gaze, head, lids)
    return end, [arm_layer(hand), gaze, head, lids, breathing(t0, end)]


# A fist at the sash by one hip: the upper arm hangs, the forearm turns in and a little toward the
# viewer, so that the hand stays on the body's outline and the elbow by the side.
SASH_L = bent('l', 8.0, -35.0, 0.3)
SASH_R = bent('r', 6.0, -32.0, 0.3)
# The arm left out of a one-handed fetch hangs easy, a little off rest so that it is not frozen.
EASY_L = bent('l', 13.0, -10.0, 0.0)
EASY_R = bent('r', 14.0, -9.0, 0.0)
# A prop comes and goes with a short twinkle, not a fade over the body. The player takes a prop as
# late as the arm holding it and the twinkle on time, so the twinkle is keyed that much after.
POP = 0.7


def settle_loop(a, t, held):
    """Keys held at t and a little after, where the loop starts: the player takes the arms (and
    the props in them) late, so a loop starting on the key that ends the way in would show them
    still arriving each time round, a twitch at the seam. Returns the loop's start."""
    if a.end() < t:
        a.at(t, pose(held))
    a.at(t + LOOP_SETTLE_MS, pose(held))
    a.loop_from = t + LOOP_SETTLE_MS
    return a.loop_from


def close_loop(a, t, held):
    """The same at the loop's end: the arms and the tail, taken late, come to rest on the held pose
    before the loop goes round, so that they stand as they do where it starts."""
    a.at(t + LOOP_CLOSE_MS, pose(held))


# Longer than the player's arm lag, so that the arms are on the held pose where the loop starts;
# at the end longer than the tail's lag as well.
LOOP_SETTLE_MS = 90
LOOP_CLOSE_MS = 140


def fetch_scroll(a, t0, quill=False):
    """The genie's right fist (the viewer's left) alone goes down to the sash at its hip, the head
    first; the rolled scroll pops into it with a twinkle and it comes up in front, where the other
    hand meets it (and, to write, finds the quill in it with a second twinkle) before it unrolls."""
    a.at(t0 + 130, pose(bent('l', 11.0, -19.0, 0.0), EASY_R), headNod=0.28, gazeY=0.8, gazeX=-0.45,
         headTurn=-0.06)
    a.at(t0 + 320, pose(SASH_L, leftHand=FIST), headNod=0.34, gazeY=0.9, gazeX=-0.4, scroll=0, quill=0)
    a.via(t0 + 350, scroll=0.1, ease='inOut')
    a.via(t0 + 410, sparkles=POP, ease='inOut')
    a.via(t0 + 480, sparkles=0)
    if quill:
        a.at(t0 + 560, pose(scroll_hold_arm('l', -12.0, -4.0, 0.4), scroll_hold_arm('r', 3.0, -6.0, 0.4),
                            rightHand=FIST), headNod=0.3, gazeY=0.8, gazeX=0.05, headTurn=0, scroll=0.1)
        a.via(t0 + 590, quill=1, ease='inOut')
        a.via(t0 + 650, sparkles=POP * 0.8, ease='inOut')
        a.via(t0 + 720, sparkles=0)
        a.at(t0 + 760, pose(arms(left=(-15, -4, True), right=(10, -8, True))), leftForward=0.15,
             rightForward=0.15, scroll=0.55, quill=1, gazeX=0.1)
    else:
        a.at(t0 + 560, pose(scroll_hold_arm('l', -10.0, -5.0, 0.4), scroll_hold_arm('r', -4.8, -5.0, 0.4),
                            rightHand=FIST), headNod=0.35, gazeY=0.85, gazeX=-0.15, headTurn=0, scroll=0.1)
        # It opens on its way up before the chest, the elbows staying down.
        a.at(t0 + 750, pose(close_scroll(dy=4.0, width=20.0, forward=0.4)), scroll=scroll_opened(20.0), gazeX=0.1,
             headNod=0.45, gazeY=0.9)
    return t0 + 920


def stow_quill(a, t0):
    """The eyes go to the sash first; the quill hand follows, pushes the quill into the sash at its
    hip and it is gone with a twinkle; the scroll hand meanwhile draws in from the desk."""
    a.at(t0 + 140, headNod=0.3, gazeY=0.8, gazeX=0.5, headTurn=0.1, lidLeft=0.1, lidRight=0.1, browLeft=0,
         browRight=0, smile=0.2)
    a.at(t0 + 380, pose(SASH_R, scroll_hold_arm('l', -14.0, -3.0, 0.5), rightHand=FIST), quill=1,
         scroll=scroll_opened(30.0),
         headNod=0.36, gazeY=0.9, gazeX=0.45)
    a.at(t0 + 480, pose(bent('r', 4.0, -26.0, 0.3)), ease='in', quill=0, gazeX=0.3)
    a.via(t0 + 540, sparkles=POP * 0.8, ease='inOut')
    a.via(t0 + 600, sparkles=0)
    return t0 + 480


QUILL_DOWN_WRIST = 40.0


def stow_scroll(a, t0, close=False):
    """The scroll rolls shut between the fists held in close (before the chest if it was read, at
    the waist if written on); the right hand lets go and hangs while the left carries the roll to
    the sash at its hip, where it goes with a twinkle."""
    face = STOW_FACE
    if close:
        a.at(t0 + 200, pose(close_scroll(dy=1.0, width=18.0, forward=0.8), scroll=scroll_opened(18.0)), **face)
        a.at(t0 + 400, pose(scroll_hold_arm('l', -6.5, -5.0, 0.8), scroll_hold_arm('r', -1.3, -5.0, 0.8)),
             scroll=0.1)
    else:
        a.at(t0 + 200, pose(scroll_hold_arm('l', -14.0, -3.0, 0.5), scroll_hold_arm('r', 6.0, -3.5, 0.5),
                            rightHand=FIST), scroll=scroll_opened(20.0), **face)
        a.at(t0 + 400, pose(scroll_hold_arm('l', -7.5, -4.0, 0.5), scroll_hold_arm('r', -2.3, -4.0, 0.5)),
             scroll=0.1)
    # The hand that lets go goes back out to its own side first, not straight down across the belly.
    tuck_scroll_away(a, t0, scroll_hold_arm('r', 9.0, -3.0, 0.4))


# Looking down at a scroll held before him.
STOW_FACE = dict(headNod=0.3, gazeY=0.8, headTilt=0, gazeX=0, headTurn=0, lidLeft=0.1, lidRight=0.1, smile=0.2,
                 browLeft=0, browRight=0, mouthWidth=0, bow=0)


def tuck_scroll_away(a, t0, letting_go):
    """The end of stowing a rolled scroll: the left fist takes the roll to the sash at its hip, where
    it goes with a twinkle, while the right hand lets go by way of letting_go and hangs."""
    a.at(t0 + 660, pose(SASH_L, EASY_R, rightHand=OPEN), scroll=0.1, headNod=0.35, gazeX=-0.4, gazeY=0.9)
    a.via_among(t0 + 520, letting_go)
    a.via(t0 + 690, scroll=0, ease='inOut')
    a.via(t0 + 750, sparkles=POP, ease='inOut')
    a.at(t0 + 820, pose(bent('l', 10.0, -20.0, 0.1)), scroll=0, headNod=0.15, gazeY=0.3, gazeX=-0.1)
    a.rest(t0 + 1100)


# Turned aside with both hands raised, about to work magic.
MAGIC = pose(arms(left=(-20, -64), right=(36, -56), lh=OPEN, rh=OPEN), scaleX=0.93, headTurn=1.0,
             gazeX=1, bodyRotation=6, browLeft=-0.6, browRight=-0.6, smile=0.4, sparkles=1.0,
             tailSwing=-0.5)

BINOCULAR_GRIP_Y = -40.0


BINOCULAR_GRIP_X = 10.0


def search_hold(side, x, y, elbows_in=True):
    """One fist on the binoculars at (x, y). Elbows in, the upper arm comes in under the hands and
    the forearm stands up to them; kept on the near side of hanging so that keys between blend the
    short way. Lower down (the binoculars still at the chest) the elbow goes out and down instead,
    the hand being too near the shoulder to fold under it."""
    out = arm_to(side, x, y, False if elbows_in else True)
    key = ('left' if side == 'l' else 'right') + 'Shoulder'
    if out[key] > 90.0:
        out[key] = round(out[key] - 360.0, 1)
    return out


# Looking through the binoculars, held from below with the elbows in; the hands go where the
# turning head takes them.
def binoculars(turn=0.0, lean=0.0):
    dx = 11.0 * turn
    # The fists close on the lower half of the barrels, not under them.
    return pose(search_hold('l', -BINOCULAR_GRIP_X + dx, BINOCULAR_GRIP_Y),
                search_hold('r', BINOCULAR_GRIP_X + dx, BINOCULAR_GRIP_Y), leftHand=FIST, rightHand=FIST,
                leftWrist=-40, rightWrist=-40, binoculars=1, headTurn=turn, bodyRotation=lean,
                scaleX=1 - 0.1 * abs(turn))


BINOCULARS = binoculars()

# Knuckles under the chin beside the goatee, elbow down, the other forearm flat under that elbow;
# eyes up.
CHIN_FIST = pose(arms(right=(8, -26, 'down'), rh=FIST), rightWrist=-20)
THINK = pose(CHIN_FIST, arms(left=(9, -11, 'down'), lh=FIST), headNod=-0.3,
             headTilt=-6, gazeX=-0.6, gazeY=-1.0, browLeft=0.8, browRight=0.1, smile=-0.2,
             mouthWidth=-0.4)

ARM_CHANNELS = ('leftShoulder', 'leftElbow', 'rightShoulder', 'rightElbow', 'leftWrist', 'rightWrist',
                'leftForward', 'rightForward')
ZEROED_ARMS = {'leftShoulder': 0, 'leftElbow': 0, 'rightShoulder': 0, 'rightElbow': 0}


def follow_tail(a, swings):
    """The tail swinging after the body (the player takes it a little late): (t, tailSwing) points,
    each past the one before the other way and less, so that it overshoots and settles; best at
    the times of frames there are. Laid over an animation whose keys leave the tail alone."""
    end = a.end()
    points = [(0, 0.0)] + list(swings) + [(end, 0.0)]

    def at(t):
        for (ta, va), (tb, vb) in zip(points, points[1:]):
            if t <= tb:
                return va + (vb - va) * smoother((t - ta) / max(1, tb - ta))
        return 0.0
    # Onto the frames there are, none added: a frame of its own would be a stop for everything else.
    for f in a.frames:
        if f['pose'].get('tailSwing', 0) != 0:
            raise ValueError('%s: the tail is keyed at %d already' % (a.name, f['t']))
        f['pose']['tailSwing'] = round(at(f['t']), 3)


def blink(a, t, base=0.0, shut=70, hold=60, reopen=110):
    """A blink starting at t: the lids close and open again within a quarter of a second."""
    a.at(t, lidLeft=base, lidRight=base)
    a.at(t + shut, ease='in', lidLeft=1, lidRight=1)
    a.at(t + shut + hold, lidLeft=1, lidRight=1)
    a.at(t + shut + hold + reopen, ease='out', lidLeft=base, lidRight=base)
    return t + shut + hold + reopen


def offered(dx=0.0, dy=0.0):
    """The genie's right hand (the viewer's left) held palm up in front of the chest with the elbow
    down by the side, offered to whoever is there; dx, dy move the hand from there."""
    return arms(left=(-4 + dx, -16 + dy, True))


# The head goes ahead of the hands: where a key brings the arms and the head to a new pose
# together, the head, the eyes and the brows get there this much sooner and wait, while the swing
# of the chest and the tail sets off after the hands (the player's own head lead and arm lag shift
# whole timelines by a frame or so; this changes the move itself). The lids and the mouth keep their
# times (blinks, speech); steps, short or linear spans (laid-in layers, breakdowns) and shakes are
# left alone; values at every key stay as they were, so loops, chains and the rest at the end are
# untouched.
OVERLAP_LEADS = ('headTurn', 'headTilt', 'headNod', 'gazeX', 'gazeY', 'browLeft', 'browRight')
OVERLAP_FOLLOWS = ('bow', 'bodyRotation', 'tailSwing')
OVERLAP_MIN_SPAN = 240
OVERLAP_MOVES = {'headTurn': 0.12, 'headTilt': 3.0, 'headNod': 0.12, 'gazeX': 0.3, 'gazeY': 0.3}
OVERLAP_ARM_DEGREES = 12.0


def _overlap_through_breakdowns(a, named):
    # Hands led round by breakdowns: the face, filled in along its own way from the key before to
    # the key after, is taken that much further along it at each breakdown.
    full, carried = [], dict(REST)
    for i, f in enumerate(a.frames):
        if named[i] == set(CHANNELS):
            carried.update(f['pose'])
        full.append(dict(carried))
    whole = [i for i, n in enumerate(named) if n == set(CHANNELS)]
    for i, f in enumerate(a.frames):
        if named[i] == set(CHANNELS):
            continue
        # Not where the hands set off from a stop: the face would set off at full speed.
        if f['ease'] == 'in':
            continue
        # Not while magic or a lightbulb is on the move, as in overlap_head_first.
        k0 = max((k for k in whole if k < i), default=None)
        k1 = min((k for k in whole if k > i), default=None)
        if k0 is not None and k1 is not None and any(
                full[k0][c] != full[k1][c] for c in ('sparkles', 'smoke', 'cloud', 'sleep', 'lightbulb')):
            continue
        for c in OVERLAP_LEADS:
            if c in named[i]:
                continue
            j0 = next((j for j in range(i - 1, -1, -1) if c in named[j]), None)
            j1 = next(j for j in range(i + 1, len(a.frames)) if c in named[j])
            t0 = a.frames[j0]['t'] if j0 is not None else 0
            t1, ease = a.frames[j1]['t'], a.frames[j1]['ease']
            keys = named[j1] == set(CHANNELS) and (j0 is None or named[j0] == set(CHANNELS))
            if not keys or ease not in ('inOut', 'out', 'in'):
                continue
            v0 = REST[c] if j0 is None else full[j0][c]
            v1 = full[j1][c]
            span = t1 - t0
            lead = 30 * min(3, max(1, round(span * 0.2 / 30)))
            f['pose'][c] = v0 + (v1 - v0) * EASE_AT[ease](min(1.0, (f['t'] + lead - t0) / max(1, span)))


def overlap_head_first(a):
    # A span that sets off from a breakdown, or from a key passed at speed, is mid-passage: the hands
    # are already on their way and a stop there would show.
    passing = [bool(f.get('via')) or f['ease'] in ('in', 'linear') for f in a.frames]
    named = [set(CHANNELS) if not f.get('via') else set(f['pose']) for f in a.frames]
    a._fill_vias()
    _overlap_through_breakdowns(a, named)
    full, carried = [], dict(REST)
    for f in a.frames:
        carried.update(f['pose'])
        full.append(dict(carried))
    arm_joints = ('leftShoulder', 'leftElbow', 'rightShoulder', 'rightElbow')
    out, moved = [a.frames[0]], 0
    for i in range(1, len(a.frames)):
        f, v0, v1 = a.frames[i], full[i - 1], full[i]
        t0, t1 = a.frames[i - 1]['t'], f['t']
        span = t1 - t0
        lead = 30 * min(3, max(1, round(span * 0.2 / 30)))
        arms_move = max(abs(v1[c] - v0[c]) for c in arm_joints) >= OVERLAP_ARM_DEGREES
        head_moves = any(abs(v1[c] - v0[c]) >= d for c, d in OVERLAP_MOVES.items())
        seam = a.loop_from is not None and t0 < a.loop_from < t1
        # Not in a flight, nor where magic or a lightbulb is on the move: a key there, at full
        # speed, would show as a jump.
        busy = any(abs(v1[c] - v0[c]) > 6.0 for c in ('bodyX', 'bodyY', 'trailX', 'trailY')) or \
            any(v1[c] != v0[c] for c in ('sparkles', 'smoke', 'cloud', 'sleep', 'lightbulb'))
        # A shake or a wag turns back at each key: there the head keeps time with the hand.
        back = i > 1 and any((v1[c] - v0[c]) * (v0[c] - full[i - 2][c]) < 0 and abs(v0[c] - full[i - 2][c]) >= d
                             for c, d in OVERLAP_MOVES.items())
        together = arms_move and head_moves and span >= OVERLAP_MIN_SPAN and f['ease'] == 'inOut'
        if together and not (passing[i - 1] or back or seam or busy):
            # Two keys a third of the way apart, eased in, straight on and out: with the hands a
            # fifth and four fifths of the way at them that is the same move as before for the
            # hands, at the same speed through both, while the face runs ahead of them.
            ease, lag = EASE_AT['inOut'], lead // 2
            for t, k, into in ((t0 + span // 3, 0.2, 'in'), (t0 + 2 * span // 3, 0.8, 'linear')):
                now = {c: v0[c] + (v1[c] - v0[c]) * k for c in CHANNELS if c not in ('leftHand', 'rightHand')}
                for side in ('left', 'right'):
                    now.update(_arm_between(side, (v0[side + 'Shoulder'], v0[side + 'Elbow']),
                                            (v1[side + 'Shoulder'], v1[side + 'Elbow']), k))
                    now[side + 'Hand'] = v0[side + 'Hand'] if k < 0.5 else v1[side + 'Hand']
                ahead = ease(min(1.0, (t - t0) / (span - lead)))
                now.update({c: v0[c] + (v1[c] - v0[c]) * ahead for c in OVERLAP_LEADS})
                behind = ease(max(0.0, (t - t0 - lag) / (span - lag)))
                now.update({c: v0[c] + (v1[c] - v0[c]) * behind for c in OVERLAP_FOLLOWS})
                out.append({'t': t, 'ease': into, 'pose': {c: round(v, 3) for c, v in now.items()}})
            f['ease'] = 'out'
            moved += 1
        out.append(f)
    a.frames = out
    return moved


def build():
    A = {}

    def add(a):
        A[a.name] = a
        return a

    # -- greetings and reactions --

    a = add(Anim('Acknowledge'))
    # Two clear nods of the head itself, the chin tucking right down and coming back up past rest,
    # the first the deeper; the chest answers each with only a small bow and sink, so that at 1x it
    # reads as a nod and not a bob. The shoulders give a beat after the head, the genie's right a
    # touch behind and less than its left; the tail swings on after.
    end = 1400
    heads = track((0, {}), (290, dict(headNod=1.4, smile=0.5, lidLeft=0.35, lidRight=0.35, gazeY=0.3)),
                  (560, dict(headNod=-0.25, lidLeft=0.05, lidRight=0.05, gazeY=-0.1)),
                  (830, dict(headNod=1.2, lidLeft=0.3, lidRight=0.3, gazeY=0.25)),
                  (1100, dict(headNod=-0.15, smile=0.55, lidLeft=0, lidRight=0, gazeY=0)),
                  (end, dict(headNod=0, smile=0, lidLeft=0, lidRight=0, gazeY=0)))
    chests = track((0, {}), (340, dict(bow=3, bodyY=1.2, scaleX=1.01)),
                   (610, dict(bow=-1, bodyY=-0.6, scaleX=0.995)),
                   (880, dict(bow=2, bodyY=0.9, scaleX=1.008)), (1150, dict(bow=0, bodyY=-0.3, scaleX=1.0)),
                   (end, dict(bow=0, bodyY=0, scaleX=1.0)))
    shoulders = lambda k, side, late: track(
        (0, {}), (late, {}), (360 + late, {side + 'Shoulder': -3.5 * k, side + 'Elbow': 11 * k}),
        (630 + late, {side + 'Shoulder': 1.5 * k, side + 'Elbow': -2 * k}),
        (890 + late, {side + 'Shoulder': -3 * k, side + 'Elbow': 8 * k}),
        (1180 + late, {side + 'Shoulder': 0.8 * k, side + 'Elbow': -1 * k}),
        (end, {side + 'Shoulder': 0, side + 'Elbow': 0}))
    tails = track((0, {}), (160, dict(tailSwing=0.1)), (420, dict(tailSwing=-0.3)), (680, dict(tailSwing=0.4)),
                  (950, dict(tailSwing=-0.3)), (1220, dict(tailSwing=0.15)), (end, dict(tailSwing=0)))
    layered(a, 0, end, [heads, chests, shoulders(1.0, 'right', 0), shoulders(0.8, 'left', 40), tails], step=70)

    # Hands down from before the chest: the elbows come in over the belly first with the forearms
    # still up, then the forearms turn down toward the viewer and the hands sink in front of the
    # hips, never out past them. (ms, (upper, fore, forward)) as for _front_passes.
    EXPLAIN_DOWN = [(0, (-20.0, 135.0, 0.6)), (60, (-32.0, 90.0, TOWARD)), (130, (-38.0, 38.0, 0.5)),
                    (220, (-8.0, -2.0, 0.0))]
    # The same way down with the elbows kept by the ribs: the forearms turn down toward the viewer,
    # seen short, and the hands sink by the hips instead of folding in over the belly.
    HIPS_DOWN = [(0, (-6.0, 132.0, 0.55)), (70, (-14.0, 92.0, 0.9)), (140, (-12.0, 40.0, 0.7)),
                 (230, (2.0, -4.0, 0.1))]
    # From a hand raised straight up: the elbow bends and the forearm turns toward the viewer, so
    # the hand comes down by the face at the elbow's tip as the elbow drops under it, before the
    # shoulder and chest, and on down as above.
    ANNOUNCE_DOWN = [(0, (150.0, 198.0, 0.3)), (60, (120.0, 208.0, 0.75)), (100, (70.0, 202.0, 0.85)),
                     (150, (25.0, 190.0, 0.7))] + [(dt + 210, p) for dt, p in EXPLAIN_DOWN]
    # And up: the elbow stays in by the ribs while the forearm turns over toward the viewer before
    # the belly, the hand rising before the chest; only then does the elbow lift out.
    ANNOUNCE_UP = [(0, (-12.0, 22.0, 0.25)), (60, (-26.0, 78.0, TOWARD)), (110, (-18.0, 128.0, 0.6)),
                   (180, (14.0, 160.0, 0.3)), (240, (50.0, 172.0, 0.15))]

    a = add(Anim('Alert'))
    # To attention: a small give at the knees, then the body shoots up tall, chest out and head up,
    # ears pricked and brows high, the arms snapped straight down by the sides and a little back.
    # Held with a blink and small shifts of the head and ears so it lives, then eased back.
    attention = lambda d: {'leftShoulder': -3 - d, 'leftElbow': -2, 'rightShoulder': -3 + d, 'rightElbow': -2}
    a.at(70, leftShoulder=5, leftElbow=12, rightShoulder=5, rightElbow=10, bodyY=1.5, scale=0.985, headNod=0.08,
         browLeft=0.4, browRight=0.4, ears=0.2, ease='out')
    a.at(200, pose(attention(0)), ease='out', bodyY=-6, scale=1.05, scaleX=0.97, bow=-3, headNod=-0.15,
         browLeft=1.4, browRight=1.4, ears=1, gazeY=-0.1)
    a.at(330, attention(0.5), bodyY=-5.5, scale=1.045, bow=-2.5, headNod=-0.12, ears=0.9)
    a.at(620, attention(-0.5), bodyY=-6, scale=1.05, bow=-3, headNod=-0.14, headTilt=1, ears=1, browLeft=1.3,
         browRight=1.4, gazeX=0.15)
    a.at(900, attention(0.3), bodyY=-5.6, scale=1.047, headTilt=-0.5, ears=0.85, gazeX=-0.1, browLeft=1.4)
    a.at(1150, attention(0), bodyY=-5.8, scale=1.05, headTilt=0, ears=0.95, gazeX=0)
    a.rest(1650, ease='inOut')
    for t, lid in ((720, 0), (780, 1), (850, 0)):
        a.via_among(t, lidLeft=lid, lidRight=lid, ease='linear')
    follow_tail(a, [(70, 0.1), (200, -0.3), (330, 0.2), (620, -0.15), (900, 0.1), (1150, -0.05), (1400, 0.15)])

    a = add(Anim('Announce'))
    # An open palm raised to the crowd, the other hand presenting close in front of the chest,
    # palm up, the elbow by the side. The raised hand comes up in front of the chest, the forearm
    # turned toward the viewer past level, then the elbow lifts it out and up beside the head.
    a.at(60, headNod=-0.08, gazeY=-0.2, browLeft=0.3, browRight=0.3, bodyY=0.5)
    # The presenting hand comes up across the belly with the elbow kept in by the side: led by the
    # hand alone, the elbow would swing out first.
    a.via(100, bent('l', 6.0, -34.0, 0.25), ease='in')
    _front_passes(a, 130, ANNOUNCE_UP, True, False, 0, (0.0, 0.0), first='linear')
    a.via_among(160, bent('l', 1.0, -68.0, 0.35), ease='linear')
    a.via_among(215, bent('l', -3.0, -96.0, 0.2), ease='linear')
    a.at(520, pose(arms(right=(30, -60, True), rh=OPEN), offered(0, 0), leftHand=PALM_UP), ease='out',
         bodyY=-4, browLeft=0.9, browRight=0.9, mouthOpen=0.5, smile=0.6, teeth=0.6, headNod=-0.2,
         gazeY=-0.4, tailSwing=-0.3, bodyRotation=-1.5)
    # Proclaiming: the chest swells and the head sweeps the crowd; the presenting hand drifts with
    # it and beats the words, a small dip and lift.
    a.at(760, pose(arms(right=(31, -62, True)), offered(-3, 1)), leftWrist=-6, mouthOpen=0.2, bodyY=-5,
         scale=1.015, headTurn=-0.15, gazeX=-0.3, tailSwing=0.2, bodyRotation=-0.5)
    a.at(900, pose(arms(right=(32, -61, True)), offered(-4, 4)), ease='in', mouthOpen=0.45)
    a.at(1080, pose(arms(right=(33.5, -60, True)), offered(-2, -1)), ease='out', mouthOpen=0.15)
    a.at(1400, pose(arms(right=(29, -59, True)), offered(-6, -2)), leftWrist=6, mouthOpen=0.45, bodyY=-4.2,
         scale=1.0, headTurn=0.15, gazeX=0.3, tailSwing=-0.15, bodyRotation=-2)
    a.at(1540, pose(arms(right=(28, -61, True)), offered(-6, 3)), ease='in', mouthOpen=0.2)
    a.at(1700, pose(arms(right=(30, -61, True)), offered(-3, 0)), leftWrist=0, headTurn=0, gazeX=0, tailSwing=0,
         bodyRotation=-1, mouthOpen=0.3)
    # Down again the same ways: the raised elbow drops first, the presenting hand sinks to the hip.
    # The presenting hand sinks out to its own hip while the raised one comes down by the other,
    # so the two never meet over the belly.
    _front_passes(a, 1900, ANNOUNCE_DOWN[:4] + [(dt + 210, p) for dt, p in HIPS_DOWN], True, False, 0, (0.0, 0.0))
    a.via_among(2030, offered(-4, 8), ease='linear', leftHand=OPEN)
    a.via_among(2170, bent('l', 10.0, -30.0, 0.3), ease='linear')
    a.rest(2500, ease='out')

    a = add(Anim('Blink'))
    # The head dips a touch into each blink and the brows follow the lids down; between the two the
    # eyes settle on a new spot, as eyes do after a blink, and one slow breath lifts the chest, so
    # that nothing but the lids is left standing still.
    a.at(100, lidLeft=0, lidRight=0, scale=1.002, bodyY=-0.2)
    a.at(170, ease='in', lidLeft=1, lidRight=1, headNod=0.06, browLeft=-0.12, browRight=-0.1, scale=1.004,
         bodyY=-0.35)
    a.at(230, lidLeft=1, lidRight=1, headNod=0.08, gazeX=0.25, gazeY=0.1)
    a.at(340, ease='out', lidLeft=0, lidRight=0, headNod=0.02, browLeft=0.05, browRight=0.05, scale=1.008,
         bodyY=-0.7, tailSwing=0.1)
    a.at(550, gazeX=0.22, gazeY=0.08, headNod=0, browLeft=0, browRight=0, scale=1.01, bodyY=-0.8)
    a.at(640, ease='in', lidLeft=1, lidRight=1, headNod=0.07, browLeft=-0.12, browRight=-0.14, tailSwing=-0.05)
    a.at(720, lidLeft=1, lidRight=1, headNod=0.09, gazeX=0, gazeY=0)
    a.at(860, ease='out', lidLeft=0, lidRight=0, headNod=0.02, browLeft=0, browRight=0, scale=1.004, bodyY=-0.4)
    a.rest(1000)

    # Off the head the elbow sweeps down through the shoulder's height in a frame, the forearm
    # turned toward us, then sinks by the side while the hand comes down before the chest.
    SCRATCH_DOWN = [(0, (114.0, 195.0, 0.35)), (30, (88.0, 207.0, 0.55)), (60, (52.0, 200.0, 0.7)),
                    (120, (0.0, 156.0, 0.75)), (180, (-22.0, 125.0, 0.83)), (240, (-32.0, 72.0, 0.9)),
                    (320, (-20.0, 15.0, 0.4))]
    a = add(Anim('Confused'))
    # Scratching the crown with curled fingers, the head tipped away from the hand so the hand sits
    # on top of the skull, clear of the eyes; one brow up, the mouth askew, a little shrug of the
    # other shoulder half way through. The hand goes up and comes down in front of the body.
    scratch = lambda dx, dy=0.0: arms(right=(12 + dx, -61 + dy, True), rh=CUP)
    puzzled = dict(headTilt=-9, headTurn=0.12, browLeft=1.0, browRight=-0.6, worry=0.35, smile=-0.35,
                   mouthWidth=-0.5, gazeX=-0.5, gazeY=-0.8)
    front_rise(a, 110, step=80)
    # Up past the ear first and then in over the crown: straight across, the hand would wipe the eye.
    over = arms(right=(28, -59, True))
    a.via(490, over, ease='linear', rightWrist=-10, rightHand=CUP)
    a.at(610, pose(scratch(0)), ease='out', rightWrist=0, **puzzled)
    # The shrug: the chest lifts, the free hand turns palm up by the hip, the head tips further.
    # The forearm comes forward toward us, palm up: out flat at the side it would read as a hand on
    # the hip.
    # The free hand goes to the hip as a fist, the elbow out and down, a clear triangle at the side;
    # the shrug lifts it a little with the shoulder.
    shrug = lambda k: pose(dict(arm_to('l', -21.5 - 0.5 * k, 1.5 - 2.5 * k, True), leftWrist=-10) if k else
                           {'leftShoulder': 0, 'leftElbow': 0, 'leftWrist': 0},
                           bodyY=-1.5 * k, headTilt=-9 - 3 * k, gazeX=-0.5 - 0.2 * k)
    for i, k in enumerate((0, 0.6, 1, 0.5)):
        hand = dict(leftHand=FIST if k >= 0.5 else OPEN)
        a.at(720 + i * 250, pose(scratch(2.5, -0.5), shrug(k), hand), rightWrist=14)
        a.at(845 + i * 250, pose(scratch(-2.0, 0.5), shrug(k * 0.9 if i < 3 else 0), hand), rightWrist=-10)
    # The hand lifts off the crown and goes out past the ear before the head comes upright, so
    # that the eye never slips under it; then down in front.
    a.at(1760, scratch(3, -1.5), rightWrist=0, headTilt=-9.5, headTurn=0.08, gazeX=0.2, gazeY=-0.3)
    a.via(1880, over, ease='in', rightWrist=-6)
    # Down in front: the elbow drops in before the chest and the forearm turns toward us over it,
    # so that it never juts out at the side.
    _front_passes(a, 1920, SCRATCH_DOWN, True, False, 0, (0.0, 0.0), first='linear')
    a.rest(2450, ease='out')

    a = add(Anim('Congratulate'))
    # Claps that read by silhouette: the open palms part out past the body's outline and meet
    # before the chest, a quick meet and a slower open, a hop on each meet, the head bobbing after.
    # The hands part unevenly, in turn, so the two arms are not one mirrored.
    apart = lambda k: arms(left=(-30 - k, -30 - k, 'down'), right=(29 + k, -31 + k, 'down'), lh=OPEN, rh=OPEN)
    together = {'leftShoulder': -6, 'leftElbow': 97, 'rightShoulder': -6, 'rightElbow': 97}
    # A quick dip and the face lighting up as the hands start up at once, elbows low by the sides
    # and the forearms turned toward the viewer, then out wide for the first clap.
    a.at(50, headNod=-0.08, browLeft=0.4, browRight=0.4, smile=0.3, mouthOpen=0.1, bodyY=0.6)
    a.via(120, both(6.0, -35.0, 0.6), headNod=-0.12, browLeft=0.6, browRight=0.6, smile=0.5, mouthOpen=0.15,
          bodyY=1.2, ease='linear')
    a.via(190, both(9.0, -70.0, 0.6), ease='linear')
    a.via(260, both(10.0, -100.0, 0.4), ease='linear')
    a.at(330, pose(apart(0)), smile=1, teeth=1, mouthOpen=0.45, lidLeft=1, lidRight=1, sparkles=0.4,
         bodyY=0.5, headNod=-0.12, tailSwing=0.3, ease='out')
    t = 330
    for i in range(4):
        side = 1 if i % 2 else -1
        a.at(t + 100, together, ease='in', bodyY=-3.5, headNod=0.18, headTilt=3 * side, mouthOpen=0.25,
             tailSwing=-0.15 * side)
        a.at(t + 300, apart(i % 2), ease='out', bodyY=0.5, headNod=-0.12, mouthOpen=0.5, sparkles=0.6 + 0.3 * i,
             tailSwing=0.45 * side)
        t += 300
    # A last clap held, the clasped hands shaken once, then they drop together in front and part
    # at the hips; the tail swings through after the body settles.
    a.at(t + 100, together, ease='in', bodyY=-3, headNod=0.1, headTilt=2, tailSwing=-0.2)
    a.at(t + 260, arms(left=(-7, -19, 'down'), right=(7, -21, 'down')), bodyY=-4, headTilt=-2, sparkles=1.7,
         tailSwing=0.3)
    a.at(t + 400, together, bodyY=-2.5, headTilt=1, tailSwing=0.35)
    a.at(t + 620, arms(left=(-5, -3, 'down'), right=(6, -1, 'down')), bodyY=0.5, headTilt=0, headNod=0.05,
         sparkles=1.9, lidLeft=0.4, lidRight=0.4, tailSwing=-0.3)
    a.rest(t + 1000, ease='out')
    a.frames[-1]['pose'] = dict(a.frames[-1]['pose'], sparkles=0)

    # The thumbs-up arm's way up and down in front: the elbow in by the belly and the forearm
    # turned toward the viewer where it crosses level; down, the arm nearly straight before rest so
    # that the elbow has no side to flick over to.
    THUMB_UP_RISE = [(100, (-8.0, 18.0, 0.3)), (170, (-26.0, 60.0, TOWARD)), (240, (-20.0, 122.0, 0.6))]
    THUMB_DOWN = [(1990, (22.0, 146.0, 0.3)), (2060, (6.0, 122.0, 0.65)), (2110, (-6.0, 70.0, 0.9)),
                  (2170, (-4.0, 14.0, 0.4))]

    a = add(Anim('Congratulate_2'))
    # Up in front, the elbow in and the forearm turned toward the viewer, then out to the thumb.
    _front_passes(a, 0, THUMB_UP_RISE, True, False, 0, (0.0, 0.0))
    a.via(370, lidLeft=0, ease='linear')
    a.at(450, pose(arms(right=(30, -28, True), rh=THUMB)), ease='back', smile=1, teeth=1, mouthOpen=0.2,
         lidLeft=1, browRight=0.8, headTilt=6, sparkles=0.7, bow=5)
    # A quick wink: shut as the thumb lands, open again before the second pump.
    a.via(600, lidLeft=1, ease='linear')
    a.at(700, pose(arms(right=(32, -31, True))), lidLeft=0, sparkles=1.2, bow=3)
    # A second pump of the thumb with a bob of the head.
    a.at(950, arms(right=(31, -27, True)), headNod=0.25, bow=5, sparkles=1.4)
    a.at(1150, arms(right=(33, -33, True)), headNod=-0.1, bow=2, sparkles=1.6)
    # Held out, the head rocks over to the other side and the chest sways with it, so the hold lives.
    a.at(1500, arms(right=(32, -31, True)), headNod=0, headTilt=2.5, bodyRotation=1.2, sparkles=1.9)
    # The thumb opens before the arm drops.
    a.at(1850, rightHand=OPEN, headTilt=4, bodyRotation=0.3, sparkles=1.0)
    _front_passes(a, 0, THUMB_DOWN, True, False, 0, (0.0, 0.0))
    # The sparkles' value turns them: they hardly turn while the arm drops, or they would lurch
    # round at each pass, and fade out after.
    for f in a.frames:
        if f.get('via') and f['t'] >= 1990:
            f['pose']['sparkles'] = round(1.0 - 0.2 * (f['t'] - 1850) / 320.0, 3)
    a.rest(2300)
    a.frames[-1]['pose'] = dict(a.frames[-1]['pose'], sparkles=0)

    a = add(Anim('Decline'))
    # "No, no": both hands come up in front, elbows low, and out to either side of the chest, the
    # open palms to whoever asks and clear of the body's outline, while the genie leans back away
    # from the offer and shakes its head wide, frowning. The palms push out a little with each
    # turn of the head, a beat after it, less and less as the shake dies away. Beside the chest,
    # not up by the head as in surprise, and pushed away, not guarding.
    def palms(push_l=0.0, push_r=0.0):
        # The genie's left (the viewer's right) a little higher and further out: not mirrors.
        return pose(arms(left=(-32 - 4 * push_l, -27 - 1.5 * push_l, 'down'),
                         right=(34 + 4 * push_r, -30 - 1.5 * push_r, 'down')),
                    leftWrist=round(-6 - 8 * push_l, 2), rightWrist=round(6 + 8 * push_r, 2))
    # Drawn in a moment first, the head dipping as the brows come down; only a little, so that it
    # eases out again into the lean back without a jolt.
    a.at(110, headNod=0.15, headTurn=-0.12, browLeft=-0.4, browRight=-0.4, smile=-0.2, bodyY=0.8, bow=1.5,
         ease='inOut')
    # Both arms together, though not as mirrors: a lagging arm's last pass would fall in the other's
    # run into the key and jerk it.
    _front_passes(a, 130, [(60, FRONT_BELOW), (60 + FRONT_TURN, FRONT_ABOVE), (170, (-6.0, 150.0, 0.3))],
                  True, True, 0, (4.0, -8.0))
    a.at(380, palms(0.6, 0.6), ease='out', leftHand=OPEN, rightHand=OPEN, headNod=-0.15, headTurn=0.25,
         gazeX=0.1, bow=-5, bodyY=-1.0, browLeft=-0.8, browRight=-0.75, smile=-0.55, mouthWidth=0.25,
         lidLeft=0.15, lidRight=0.15, worry=0.1)
    t0, t1 = 380, 1560
    turns = (-0.62, 0.62, -0.6, 0.5, -0.3, 0.1)
    shake = [(t0, dict(headTurn=0.25, gazeX=0.1, bodyRotation=0.0, headNod=-0.15))]
    hands = [(t0, palms(0.6, 0.6))]
    for i, turn in enumerate(turns):
        t = 540 + i * 180
        shake.append((t, dict(headTurn=turn, gazeX=turn * 0.4, bodyRotation=-turn * 2.5, headNod=-0.15 + 0.03 * i)))
        # Each swing of the head sends the palms out again a beat later, the hand on the side
        # the head turns away from the further.
        k = max(0.0, 1.0 - 0.2 * i)
        away_l, away_r = (1.0, 0.5) if turn > 0 else (0.5, 1.0)
        hands.append((t + 70, palms(k * away_l, k * away_r)))
        hands.append((t + 160, palms(0.15 * k, 0.15 * k)))
    shake.append((t1, dict(headTurn=0.0, gazeX=0.0, bodyRotation=0.0, headNod=0.05)))
    hands.append((t1, palms(0.0, 0.0)))
    bodies = track((t0, dict(bow=-5, bodyY=-1.0)), (900, dict(bow=-6, bodyY=-1.4)), (1250, dict(bow=-4, bodyY=-0.8)),
                   (t1, dict(bow=-1.5, bodyY=0.0)), start=a.key_at(t0)['pose'])
    faces = track((t0, {}), (1000, dict(browLeft=-0.85, browRight=-0.7, smile=-0.6)),
                  (t1, dict(browLeft=-0.5, browRight=-0.45, lidLeft=0.1, lidRight=0.1, smile=-0.35, mouthWidth=0.1)),
                  start=dict(REST, **a.key_at(t0)['pose']))
    layered(a, t0, t1, [shake, hands, bodies, faces], step=45)
    # Down the way they came, close in front: the elbows come in and the forearms turn down over the
    # belly toward the viewer, then hang.
    _front_passes(a, 1620, [(0, (-14.0, 140.0, 0.35)), (70, FRONT_ABOVE), (70 + FRONT_TURN, FRONT_BELOW),
                            (200, (-12.0, 20.0, 0.3))], True, True, 0, (4.0, -8.0))
    a.rest(2150, ease='out')
    follow_tail(a, [(150, 0.1), (430, -0.35), (620, 0.35), (800, -0.4), (980, 0.4), (1160, -0.3), (1340, 0.2),
                    (1700, -0.1), (1950, 0.05)])

    # How each hand works the magic cloud at the waist, by its bones: the elbow by the side, the
    # forearm in over the belly and turned toward the viewer (past 180 is inward). Round its circle
    # s each hand comes forward over the top, presses down into the bank as the elbow gives out a
    # little, and draws back up; the wrist rolls a beat behind. The genie's left (the viewer's
    # right) works a little lower: not mirrors. lift raises both off the bank.
    # apart keeps the hands that many degrees short of meeting over the belly, each working its own
    # side of the bank.
    def cloud_hands(sl, sr, knead=1.0, lift=0.0, apart=0.0):
        out = {}
        # The forearms slant up over the belly, so that the hands and the forearms stay in sight
        # above the bank even when they press into it.
        for side, (up, fore), s in (('l', (20.0, 250.0), sl), ('r', (18.0, 254.0), sr)):
            out.update(_front_arm(side, up + knead * 5.0 * math.sin(s),
                                  fore - lift - apart + knead * (18.0 * math.sin(s) + 6.0 * math.cos(s)),
                                  0.45 + knead * 0.2 * math.cos(s)))
        return pose(out, leftWrist=round(14 * knead * math.sin(sl - 0.9), 2),
                    rightWrist=round(14 * knead * math.sin(sr - 0.9), 2))

    a = add(Anim('DoMagic1', returns_to='DoMagic2'))
    # The hands go up close in front, then the elbows lift them clear of the face.
    _front_passes(a, 200, EARS_UP, right=True, left=True, lag=30, vary=EARS_VARY)
    a.at(600, pose(MAGIC, arms(left=(-30, -52), right=(32, -38)), sparkles=0.6, scaleX=0.96, headTurn=0.8),
         ease='inOut')
    a.at(1000, pose(MAGIC, sparkles=1.0))
    # Little flourishes of the fingers while the spell gathers, the sparkles pulsing with them.
    a.at(1130, leftWrist=14, rightWrist=-12, sparkles=1.35, leftHand=CUP)
    a.at(1270, leftWrist=-8, rightWrist=10, sparkles=1.15, leftHand=OPEN, tailSwing=-0.6)
    a.at(1400, pose(MAGIC, sparkles=1.4), leftWrist=0, rightWrist=0)

    # From the hands by the shoulders, elbows in, down before the chest onto the top of the cloud,
    # the forearms still slanting up so that they stay in sight above it.
    MAGIC_SINK = [(0, (-4.0, 168.0, 0.5)), (80, (2.0, 196.0, 0.6)), (170, (12.0, 226.0, 0.6)),
                  (260, (18.0, 244.0, 0.6))]
    a = add(Anim('DoMagic2'))
    a.at(0, pose(MAGIC, sparkles=1.4))
    # Both hands go up into a V over the rising cloud, elbows bent and palms out, drawing it up;
    # one always higher than the other, so it is never a T.
    a.at(500, pose(arms(left=(-33, -62), right=(40, -50), lh=OPEN, rh=OPEN)), cloud=0.8, sparkles=1.8,
         bodyRotation=2, rightWrist=-12)
    a.at(850, pose(arms(left=(-29, -67), right=(37, -56))), leftWrist=10, rightWrist=4, cloud=1.15,
         sparkles=2.0)
    a.at(1200, pose(arms(left=(-35, -60), right=(41, -48))), leftWrist=-6, rightWrist=-14,
         cloud=1.5, sparkles=2.3, smile=0.9, teeth=0.6, mouthOpen=0.2)
    # Done: the elbows come down and in before the chest, the forearms turned toward us while the
    # upper arms pass level (flat in the picture they would make a cactus), the hands by the
    # shoulders; then the hands sink in front onto the swirling bank and smooth it down, the head
    # coming round to us as they work.
    a.via(1300, pose(bent('l', 100, 178, 0.3), bent('r', 90, 172, 0.35)), ease='in')
    a.via(1370, pose(bent('l', 36, 176, 0.45), bent('r', 28, 170, 0.5)), ease='linear')
    a.at(1450, pose(bent('l', 2, 174, 0.5), bent('r', -4, 168, 0.5)), ease='out', leftWrist=0, rightWrist=0,
         cloud=1.6, sparkles=2.45, headNod=0.1, gazeY=0.3, mouthOpen=0.1, teeth=0.3, smile=0.8, browLeft=0.3,
         browRight=0.2)
    _front_passes(a, 1500, MAGIC_SINK, right=True, left=True, lag=30, vary=(4.0, 6.0))

    def smoothing(t0, t1):
        def f(t):
            u = (t - t0) / (t1 - t0)
            ph = 2 * math.pi * u
            # Each hand goes round once, the kneading dying away as the head comes round to us.
            knead = 0.9 * (1.0 - 0.35 * u)
            return pose(cloud_hands(ph + 1.2, ph + 1.2 + math.pi + 0.5, knead),
                        headTurn=round(0.85 - 0.7 * smoother(u) + 0.08 * math.sin(2 * ph), 3),
                        headTilt=round(-3 * math.sin(ph + 0.5), 2), headNod=round(0.15 + 0.05 * math.sin(2 * ph), 3),
                        gazeX=round(0.8 - 0.7 * smoother(u), 3), gazeY=0.45,
                        scaleX=round(0.94 + 0.05 * smoother(u), 3), bodyRotation=round(4 - 3 * u + 1.5 * math.sin(ph), 2),
                        bodyX=round(1.2 * math.sin(ph + 0.3), 2), bow=round(4 * math.sin(math.pi * u), 2),
                        cloud=round(1.8 + 0.2 * u, 3), sparkles=round(2.6 + 0.4 * u, 3))
        return f
    work = smoothing(1860, 2280)
    a.at(1860, pose(work(1860)), ease='linear')
    layered(a, 1860, 2280, [work])
    # The bank and the stars at 2 look as at 1: from there they sink away without turning back.
    a.at(2280, ease='hold', cloud=1, sparkles=1)
    # Letting it go: the hands lift off the bank and open, the genie faces us, pleased, and the
    # bank sinks away under him.
    a.via(2450, pose(cloud_hands(0.0, math.pi + 0.5, 0.3, lift=40.0)), headTurn=0.05, headTilt=2, gazeX=0,
          gazeY=-0.1, headNod=-0.05, smile=0.75, teeth=0.2, mouthOpen=0.05, bow=0, scaleX=1, bodyY=-0.8,
          browLeft=0.4, browRight=0.35, ease='inOut')
    a.at(2880, pose(REST))

    # Leans right in toward us, the ear turned to the front with the cupped hand behind it, squinting
    # and frowning: it did not catch that. The head strains forward twice, the free arm swings in
    # with the lean. Much further over than StartListening, which stays upright and pleased.
    a = add(Anim('DontRecognize'))
    # With the head tipped this far the ear points out more than up: the cup goes higher up its
    # back than cup_behind_ear puts it, or it shows under the ear like a hand at the jaw.
    def strain(**h):
        x, y, out = cup_behind_ear(**h)
        return pose(arms(right=(x + 1.0, y - 4.0, out)), rightWrist=CUP_WRIST, **h)
    free = lambda k: {'leftShoulder': -4 * k, 'leftElbow': 10 * k}
    frown = dict(lidLeft=0.45, lidRight=0.5, browLeft=-0.9, browRight=-0.7, worry=0.3, smile=-0.55, mouthOpen=0.15,
                 mouthWidth=-0.2, ears=1, gazeX=0.3, gazeY=-0.35)
    front_rise(a, 160)
    a.at(520, pose(strain(headTilt=13, headTurn=-0.4, bow=14), free(1), frown, rightHand=CUP), ease='out',
         bodyRotation=7, scale=1.03, bodyY=1.0)
    a.at(850, pose(strain(headTilt=16, headTurn=-0.45, bow=17), free(1.4)), bodyRotation=8.5, scale=1.045,
         bodyY=1.6, tailSwing=-0.3, lidLeft=0.52, lidRight=0.56)
    # Easing back a little, a puzzled shake, then straining in again.
    a.at(1100, pose(strain(headTilt=14, headTurn=-0.3, bow=15), free(1.1)), bodyRotation=7.5, scale=1.035,
         bodyY=1.2, tailSwing=0.1, browLeft=-0.7, mouthOpen=0.1)
    a.at(1300, pose(strain(headTilt=14, headTurn=-0.5, bow=15, headNod=0.08)), tailSwing=-0.1, mouthOpen=0.2,
         gazeX=0.45, gazeY=-0.25)
    # A slow blink while it tries again.
    a.at(1380, lidLeft=1, lidRight=1, ease='in')
    a.at(1440, lidLeft=1, lidRight=1)
    a.at(1600, pose(strain(headTilt=17, headTurn=-0.42, bow=18, headNod=-0.05), free(1.5)), bodyRotation=9,
         scale=1.05, bodyY=1.8, tailSwing=-0.25, lidLeft=0.55, lidRight=0.58, browLeft=-1.0, browRight=-0.85,
         mouthOpen=0.05, gazeX=0.25, gazeY=-0.4, ease='out')
    a.at(1800, pose(strain(headTilt=15, headTurn=-0.36, bow=16, headNod=0.05), free(1.2)), bodyRotation=8,
         scale=1.04, bodyY=1.3, tailSwing=0.05, mouthOpen=0.25, mouthWidth=-0.35, browLeft=-0.6)
    # Giving up: the elbow drops first with the hand still up before the shoulder, then the forearm
    # turns down over the belly, toward the viewer and close in, over about a third of a second.
    _front_passes(a, 1880, [(0, (6.0, 160.0, 0.2)), (110, (-18.0, 138.0, 0.4)), (170, FRONT_ABOVE),
                            (230, FRONT_BELOW), (320, (-12.0, 20.0, 0.3))], True, False, 0, (0.0, 0.0))
    a.rest(2550, ease='out')

    a = add(Anim('Explain'))
    # Elbows at the ribs, the forearms forward and out and a little up, palms up, one hand higher;
    # one hand beats the points while the other answers it a little, never in step.
    # The beats are keyed as they were first drawn, then folded up: a forearm that reaches level or
    # below reads at 1x as an arm flung out flat, so every forearm stays raised above the elbow.
    ex = lambda ls, le, rs, re: {'leftShoulder': ls + 6, 'leftElbow': le * 0.5 - 84, 'rightShoulder': rs + 6,
                                 'rightElbow': re * 0.5 - 84}
    # A breath in, then up: the elbows come in before the belly and the forearms turn over toward
    # the viewer past level, then the elbows go out, the last pass just short of the pose so the
    # hands run on into it.
    a.at(60, headNod=0.08, headTilt=3, browLeft=0.35, browRight=0.35, gazeX=0.3, bodyY=0.4, ease='out')
    a.at(130, bodyY=1.2, scale=1.01, headNod=0.12, browLeft=0.4, browRight=0.4, leftElbow=4, rightElbow=6)
    _front_passes(a, 170, [(0, (-12.0, 22.0, 0.25)), (60, (-26.0, 74.0, TOWARD)), (105, (-16.0, 126.0, 0.6)),
                           (190, (22.0, 145.0, 0.15))], True, True, 40, (-4.0, -2.0))
    a.at(520, pose(ex(5, -102, 11, -124), leftHand=PALM_UP, rightHand=PALM_UP),
         ease='out', browLeft=0.7, browRight=0.7, mouthOpen=0.4, smile=0.5, teeth=0.4, bodyY=-2)
    # Each beat: the hand cocks back, then flicks out palm up as the head nods the point home.
    a.at(850, ex(4, -98, 17, -142), rightWrist=-20, leftWrist=6, mouthOpen=0.15, headTilt=3, bodyY=-2.5)
    a.at(1000, ex(7, -108, 2, -118), rightWrist=10, leftWrist=-4, ease='in', mouthOpen=0.5, headNod=0.2, headTilt=5,
         bodyY=-1.5, bodyRotation=2)
    a.at(1250, ex(16, -138, 5, -122), leftWrist=-20, rightWrist=4, mouthOpen=0.1, headNod=0, headTilt=-1,
         bodyY=-2.5, bodyRotation=0)
    a.at(1450, ex(3, -112, 9, -112), leftWrist=10, rightWrist=-2, ease='in', mouthOpen=0.5, headNod=0.2, headTilt=-5,
         bodyY=-1.5, browLeft=0.9, bodyRotation=-2)
    a.at(1750, ex(6, -104, 11, -122), leftWrist=0, rightWrist=0, mouthOpen=0.2, headNod=0, headTilt=0, bodyY=-2, browLeft=0.7,
         bodyRotation=0)
    # Down: the elbows come in to the ribs first, the forearms still up, then turn down toward the
    # viewer by the hips; brought in further, the hands would fold together over the belly.
    _front_passes(a, 1880, [(0, (14.0, 140.0, 0.2)), (90, (2.0, 128.0, 0.5))] +
                  [(dt + 160, p) for dt, p in HIPS_DOWN[1:]], True, True, 50, (-3.0, -6.0))
    a.rest(2400, ease='out')

    # -- pointing --

    a = add(Anim('GestureDown'))
    # Pointing down and out, leaning after the finger.
    a.at(500, pose(arms(left=(-16, -4, True), right=(44, 8, True), lh=FIST, rh=POINT)), rightWrist=-25,
         headNod=0.5, gazeY=1, gazeX=0.4, bow=8, bodyRotation=8, bodyX=2, browLeft=0.4, browRight=0.4,
         smile=0.4)
    # The finger settles onto the spot, cocks back with the elbow and jabs at it again, then
    # nods along at it while the head tips to look, so the arm is never a post.
    a.at(800, arms(right=(44, 12, True)), rightWrist=-34, headTilt=3, bodyY=0.8, tailSwing=-0.15)
    a.at(950, arms(right=(37, 1, True)), rightWrist=-12, headNod=0.42, headTilt=1, bodyY=-0.3, tailSwing=0.1)
    a.at(1100, arms(right=(47, 12, True)), ease='back', rightWrist=-34, headNod=0.58, gazeX=0.5, bodyY=1,
         tailSwing=0.25)
    a.at(1300, arms(right=(43, 7, True)), rightWrist=-20, headNod=0.48, headTilt=-3, gazeX=0.3, bodyY=0.2,
         smile=0.55, tailSwing=0.05)
    a.at(1500, arms(right=(46, 10, True)), rightWrist=-29, headNod=0.52, headTilt=1, gazeX=0.45, bodyY=0.6,
         tailSwing=-0.1)
    a.rest(2000)

    # Down from pointing with the elbow leading: the forearm turns toward the viewer while it is
    # still up, so that the hand drops in front of the hip, seen short, gathering speed, instead of
    # curling in to the shoulder first or swinging down out at the side.
    GESTURE_DROP = [(0, (50.0, 128.0, 0.3)), (50, (40.0, 118.0, 0.65)), (100, (12.0, 35.0, TOWARD)),
                    (160, (4.0, -2.0, 0.2))]

    def gesture_drop(a, side, t):
        _front_passes(a, t, GESTURE_DROP, side == 'r', side == 'l', 0, (0.0, 0.0))

    # The genie's own right: the viewer's left. Pointing, he leans after the finger, glances back at
    # the viewer ("there!") and back along the arm, the tail swinging behind.
    for name, m in (('GestureRight', OWN_RIGHT), ('GestureLeft', OWN_LEFT)):
        a = add(Anim(name))
        # The elbow keeps a little bend: a locked arm reads as a signpost, not a gesture.
        pointing, tucked = (m * 49, -31, True), (-m * 18, -2, True)
        near = arms(right=pointing, left=tucked, rh=POINT, lh=FIST) if m > 0 else \
            arms(left=pointing, right=tucked, lh=POINT, rh=FIST)
        arm = 'right' if m > 0 else 'left'
        at = lambda x, y, wrist: dict(arms(**{arm: (m * x, y, True)}), **{arm + 'Wrist': wrist})
        # The wrist leads on the way out, the finger trailing, then flicks past the mark and
        # settles back onto it.
        # The hand comes up before the belly and the chest first, the elbow in and the forearm
        # turned toward the viewer, and only then goes out along the line to the mark: swung out
        # from the hip, it reads as a dip out at the side before the point.
        _front_passes(a, 130, [(50, FRONT_BELOW), (50 + FRONT_TURN, FRONT_ABOVE), (160, (4.0, 138.0, 0.45))],
                      arm == 'right', arm == 'left', 0, (0.0, 0.0))
        a.via_among(250, {arm + 'Wrist': -22}, ease='linear')
        a.at(520, pose(near, {arm + 'Wrist': 12}), ease='back', headTurn=0.7 * m, gazeX=m, bodyRotation=5 * m,
             browLeft=0.6, browRight=0.6, smile=0.5, bodyX=3 * m, tailSwing=-0.3 * m)
        a.at(700, pose(at(47, -30, -4)), bodyRotation=5.5 * m)
        # "There": a small push along the arm.
        a.at(880, pose(at(51, -32, 6)), bodyRotation=6.5 * m, bodyX=3.5 * m, bodyY=-1, tailSwing=-0.1 * m)
        # The glance back at the viewer, brows up; the arm eases a little while he looks away.
        a.at(1100, pose(at(46, -28, -6)), headTurn=0.2 * m, gazeX=0, browLeft=0.9, browRight=0.9, smile=0.75,
             headTilt=3 * m, bodyRotation=5.5 * m, bodyY=-1.5, tailSwing=0.15 * m)
        a.at(1380, pose(at(50, -31, 9)), ease='back', headTurn=0.7 * m, gazeX=m, browLeft=0.6, browRight=0.6,
             smile=0.55, headTilt=0, bodyRotation=5 * m, bodyY=-0.5, tailSwing=-0.2 * m)
        a.at(1580, pose(at(48, -30, 0)), tailSwing=-0.15 * m)
        # The finger opens as the arm sets off down, so that it points at nothing on the way.
        a.via(1760, {arm + 'Hand': OPEN}, ease='inOut')
        gesture_drop(a, arm[0], 1960)
        a.rest(2300)

    a = add(Anim('GestureUp'))
    # Up in front of the chest, the forearm turned toward the viewer past level; then the elbow
    # lifts the hand up beside the head, outside the face, and on up to point well above and out
    # from it, clear of the top-knot.
    a.at(100, headNod=-0.1, gazeY=-0.4, bodyY=0.6)
    _front_passes(a, 120, [(60, FRONT_BELOW), (60 + FRONT_TURN, FRONT_ABOVE), (200, (100.0, 182.0, 0.1))],
                  True, False, 0, (0.0, 0.0))
    a.at(480, pose(arms(right=(33, -74, True), left=(-18, -2, True), rh=POINT, lh=FIST)), ease='out',
         headNod=-0.5, gazeY=-1, gazeX=0.5, browLeft=0.8, browRight=0.8, smile=0.5, bodyY=-3, tailSwing=0.2)
    a.at(850, pose(arms(right=(31, -76, True))), rightWrist=6, bodyY=-3.5, tailSwing=-0.1)
    # A glance down at the viewer under the raised finger, then up again.
    a.at(1100, arms(right=(35, -68, True)), rightWrist=-4, headNod=-0.1, gazeY=0, gazeX=-0.1, browLeft=1,
         browRight=1, smile=0.7, headTilt=-3, bodyY=-3, tailSwing=0.15)
    a.at(1350, pose(arms(right=(32, -75, True))), rightWrist=8, headNod=-0.5, gazeY=-1, gazeX=0.5, browLeft=0.8,
         browRight=0.8, smile=0.5, headTilt=0, bodyY=-3.2, tailSwing=-0.1)
    a.at(1560, pose(arms(right=(34, -72, True))), rightWrist=0, bodyY=-2.8, tailSwing=0.05, headNod=-0.35)
    # The finger opens as the elbow bends, so it does not point at anything on the way; the hand
    # comes down by the head and before the chest, the elbow dropping under it.
    _front_passes(a, 1640, ANNOUNCE_DOWN, True, False, 0, (0.0, 0.0))
    a.via_among(1700, rightHand=OPEN, ease='linear')
    a.rest(2220, ease='out')

    # -- getting attention --

    # Up over the head and down again with the hands before the belly and the chest: the elbows
    # well in and the forearms turned right toward us while they pass level, so the hands climb up
    # the front instead of swinging out at the sides; only above the shoulders do the elbows go out.
    # Past the ears the elbows rise quickly, the forearms still turned toward us and tipped in over
    # the head, so that the upper arms sweep through level in a frame instead of standing there
    # as goalposts.
    OVERHEAD_UP = [(45, (-22.0, 20.0, 0.55)), (95, (-32.0, 72.0, 1.0)), (140, (-30.0, 118.0, 0.9)),
                   (195, (0.0, 162.0, 0.55)), (230, (20.0, 171.0, 0.65)), (256, (48.0, 190.0, 0.75)),
                   (280, (90.0, 204.0, 0.8)), (306, (126.0, 190.0, 0.3))]
    OVERHEAD_VARY = (3.0, -6.0)

    def wave_both(a, t0, cycles, big=1, tilt=0.0, first='inOut'):
        # Beat `big` swings wider and bounces higher; the wave ends with the tail centred, where
        # the next one in the family starts, still on the move (linear) so that a repeat flows on.
        t = t0
        for i in range(cycles):
            k = 1.3 if i == big else 1.0
            a.at(t + 180, arms(left=(-30 - 10 * k, -58 + 6 * k), right=(30 - 7 * k, -58 - 4 * k)),
                 ease=first if i == 0 else 'inOut', bodyY=-3 - 3 * k, tailSwing=0.5 * k, headTilt=tilt * k)
            a.at(t + 360, arms(left=(-30 + 7 * k, -58 - 4 * k), right=(30 + 10 * k, -58 + 6 * k)),
                 bodyY=-3, tailSwing=-0.5 * k, headTilt=-tilt * k)
            t += 360
        a.at(t + 160, pose(ATTENTION), ease='linear', tailSwing=0, headTilt=0)
        return t + 160

    a = add(Anim('GetAttention', returns_to='GetAttentionReturn'))
    _front_passes(a, 30, OVERHEAD_UP, right=True, left=True, lag=30, vary=OVERHEAD_VARY)
    # A little crouch on the way up, and then up onto the toes as the hands go over the head.
    a.via_among(230, bodyY=1.2, headNod=0.12, ease='inOut')
    a.at(400, pose(ATTENTION), ease='out')
    wave_both(a, 400, 3, big=1)

    a = add(Anim('GetAttentionContinued', returns_to='GetAttentionReturn'))
    a.at(0, pose(ATTENTION))
    # Picks the swing up where GetAttention left it, with a tilt of the head to each side.
    wave_both(a, 0, 3, big=2, tilt=4, first='linear')

    # The elbows drop in to the sides first, the forearms folding down over them turned toward us,
    # so that the hands come down past the shoulders and before the chest and the belly in one
    # path, close to the body; the upper arms sweep through level in a frame. The grin goes last.
    # The forearms are already turned to us before the upper arms reach level, so that none lies
    # flat out at shoulder height; they unfold down by the hips, each hand to its own side.
    ATTENTION_DOWN = [(0, (135.0, 183.0, 0.0)), (25, (106.0, 194.0, 0.55)), (45, (70.0, 204.0, 0.85)),
                      (70, (34.0, 208.0, 1.0)), (105, (16.0, 206.0, 1.0)), (160, (9.0, 212.0, 0.95)), (230, (8.0, 240.0, 0.95)),
                      (300, (8.0, 285.0, 0.9)), (380, (10.0, 330.0, 0.55)), (460, (11.0, 352.0, 0.15))]
    a = add(Anim('GetAttentionReturn'))
    a.at(0, pose(ATTENTION))
    _front_passes(a, 40, ATTENTION_DOWN[1:], right=True, left=True, lag=20, vary=(2.0, -4.0))
    # In passing, so that the arms do not stop at it half way down.
    a.via_among(200, browLeft=0.6, browRight=0.6, mouthOpen=0.3, smile=0.55, teeth=0.3, bodyY=-2, ears=0.25,
                tailSwing=0.2, ease='linear')
    a.via_among(500, browLeft=0.3, browRight=0.3, mouthOpen=0.05, smile=0.45, teeth=0, bodyY=0.6, ears=0.05,
                tailSwing=-0.25, headNod=0.05, ease='linear')
    a.rest(860, ease='out')

    # A courtly bow: one hand to the heart, the other raised in greeting and then sweeping out and
    # down, palm up.
    # The waving hand comes down before the chest, the elbow dropping in first and the forearm
    # turned toward us as it passes level, then sinks palm up close by the hip.
    GREET_DOWN = [(0, (8.0, 166.0, 0.35)), (80, (-18.0, 128.0, 0.8)), (150, (-30.0, 78.0, 1.0)),
                         (230, (-20.0, 30.0, 0.5))]
    a = add(Anim('Greet'))
    heart = (6, -19, True)
    # Bowing brings the chest down to meet the hand.
    heart_bowed = (5, -4, True)
    # A little dip before the hand goes up; the hand rises in front of the body, elbow leading,
    # and once up it waves: the palm rocks and lifts twice before it drops.
    a.at(120, bodyY=1.2, headNod=0.1, smile=0.3, tailSwing=0.1)
    front_rise(a, 120, right=False, left=True, step=75)
    raised = lambda dx, dy: arms(left=(-30 + dx, -56 + dy, True))
    a.at(500, pose(raised(0, 0), arms(right=heart, lh=OPEN, rh=OPEN)), ease='out', leftWrist=-8, smile=0.65,
         browLeft=0.5, browRight=0.45, bodyY=-1.5, headTilt=-3, headNod=-0.1, tailSwing=-0.15)
    a.at(630, raised(-2, -3), leftWrist=14, bodyY=-2, headTilt=-4, tailSwing=0.1)
    a.at(760, raised(1, 0), leftWrist=-10, headTilt=-2.5)
    a.at(880, raised(-1, -2), leftWrist=6, bodyY=-1.6, tailSwing=0.05)
    # Down the side, the elbow dropping first and the forearm turning toward us as it passes level,
    # then over palm up to sit out low by the hip as the bow goes down: a sweep out and down, not
    # across the chest.
    # The elbow drops to the side first, the forearm still up, over a few more frames: snapped
    # straight down, the arm swung out flat on the way.
    a.via(940, bent('l', 64.0, 178.0, 0.2), ease='in', leftWrist=0)
    _front_passes(a, 1010, [(round(dt * 1.2), p) for dt, p in GREET_DOWN], False, True, 0, (0.0, 0.0),
                  first='linear')
    # The whole upper body leans over from the waist, the head going first and the figure hardly
    # sinking at all, so that it reads as a bow and not a dip; the free hand hangs straight down
    # close by the side. Held a moment at the bottom with a breath, then the chest comes up first
    # and the head lifts last, smiling.
    a.via_among(1160, headNod=0.3, lidLeft=0.3, lidRight=0.3, ease='inOut')
    a.at(1400, pose(bent('l', 9.0, -10.0, 0.0), arms(right=heart_bowed), leftWrist=4, leftHand=OPEN,
                    leftForward=0, bow=46, headNod=0.55, headTilt=0, lidLeft=0.6, lidRight=0.6, smile=0.8,
                    tailSwing=-0.3, bodyY=2.5, bodyRotation=-3, scale=0.99))
    a.at(1620, bent('l', 7.0, -13.0, 0.0), leftWrist=7, bow=60, headNod=0.6, lidLeft=0.7, lidRight=0.7,
         tailSwing=-0.4, bodyY=3.5, bodyRotation=-4, scale=0.985, ease='out')
    a.at(1900, bent('l', 8.0, -11.0, 0.0), leftWrist=4, bow=57, headNod=0.65, tailSwing=-0.25, bodyY=3.2,
         bodyRotation=-3.5, scale=0.99, ease='linear')
    a.at(2300, pose(bent('l', 12.0, -15.0, 0.0), arms(right=heart), leftWrist=0, bow=0, headNod=0.56,
                    lidLeft=0.3, lidRight=0.3, bodyY=-0.5, bodyRotation=0.8, scale=1, smile=0.85, tailSwing=0.15))
    a.at(2560, headNod=-0.06, lidLeft=0, lidRight=0, smile=0.9, teeth=0.6, mouthOpen=0.3, bodyY=-0.3,
         tailSwing=-0.1, browLeft=0.4, browRight=0.4)
    a.rest(2950, ease='out')

    # -- listening (loops) --

    # No hand to the ear: the ears themselves stretch out toward the sound, and he listens at his
    # ease, eyes half closed and smiling, the head swaying slowly as if to music, the hands loose at
    # the sides swinging a little with the weight, the tail after it.
    a = add(Anim('Hearing_1', loop_from=500))
    # Each hand on its own slow swing, out of step with the other and with the head: one drifts in
    # before the belly as the weight comes over, the other swings a little back and out.
    hang = lambda k: {'leftShoulder': 6 * k, 'leftElbow': 6 + 20 * k, 'leftWrist': 10 * k}
    hang_r = lambda k: {'rightShoulder': -3 * k, 'rightElbow': 5 + 16 * k, 'rightWrist': -8 * k}
    content = dict(ears=1, lidLeft=0.45, lidRight=0.45, smile=0.55, browLeft=0.35, browRight=0.35, gazeY=-0.2)
    a.at(500, pose(hang(0), hang_r(0.4), content), ease='out', headTilt=5, headNod=-0.05, bodyY=-0.8, bodyRotation=1, tailSwing=0.2)
    heads = track((500, dict(headTilt=5, headTurn=0.0, headNod=-0.05, gazeX=0.0)),
                  (1300, dict(headTilt=-5, headTurn=-0.1, headNod=0.05, gazeX=-0.15)),
                  (2100, dict(headTilt=5, headTurn=0.0, headNod=-0.05, gazeX=0.0)))
    lids = track((500, dict(lidLeft=0.45, lidRight=0.45, ears=1)), (900, dict(lidLeft=0.55, lidRight=0.55, ears=0.85)),
                 (1300, dict(lidLeft=0.4, lidRight=0.4, ears=1)), (1700, dict(lidLeft=0.55, lidRight=0.55, ears=0.9)),
                 (2100, dict(lidLeft=0.45, lidRight=0.45, ears=1)))
    body = track((500, dict(bodyRotation=1, bodyY=-0.8, scale=1)), (900, dict(bodyRotation=0, bodyY=-1.4, scale=1.01)),
                 (1300, dict(bodyRotation=-1, bodyY=-0.8, scale=1)), (1700, dict(bodyRotation=0, bodyY=-1.3, scale=1.008)),
                 (2100, dict(bodyRotation=1, bodyY=-0.8, scale=1)))
    swing = track((500, hang(0)), (1000, hang(1)), (1400, hang(0)), (1800, hang(-0.4)), (2100, hang(0)))
    swing_r = track((500, hang_r(0.4)), (700, hang_r(0)), (1300, hang_r(1)), (1900, hang_r(-0.2)),
                    (2100, hang_r(0.4)))
    tail = track((500, dict(tailSwing=0.2)), (1300, dict(tailSwing=-0.25)), (2100, dict(tailSwing=0.2)))
    layered(a, 500, 2100, [heads, lids, body, swing, swing_r, tail], step=100)
    # One slow, contented blink a cycle, laid in between the samples.
    a.via_among(1440, lidLeft=1, lidRight=1, ease='in')
    a.via_among(1480, lidLeft=1, lidRight=1, ease='linear')

    # Head tipped well over to its own left, a fist on the far hip; the other hand, hanging, taps in
    # time to what it hears, and the weight rocks with it.
    a = add(Anim('Hearing_2', loop_from=700))
    m = OWN_LEFT
    hip = lambda dy=0.0, dx=0.0: dict(arm_to('l', -18 + dx, 1 + dy, True), leftWrist=-10 + 4 * dy)
    tap = lambda up: dict(rightShoulder=4, rightElbow=10 + 12 * up, rightWrist=12 + 22 * up)
    tipped = dict(headTilt=16 * m, ears=0.6, gazeX=0.5 * m, gazeY=-0.2, browRight=0.6, bodyRotation=3 * m)
    a.at(700, pose(hip(), tap(0), leftHand=FIST, rightHand=OPEN), **tipped)
    beats = [(700, tap(0))]
    for t in range(900, 2300, 280):
        beats += [(t, tap(1)), (t + 140, tap(0))]
    beats.append((2700, tap(0)))
    # A slow lean of the head further toward the sound and back, so the loop never stands still.
    heads = track((700, dict(headTilt=16 * m, gazeX=0.5 * m, gazeY=-0.2)),
                  (1400, dict(headTilt=23 * m, gazeX=0.8 * m, gazeY=-0.05, headTurn=0.15 * m)),
                  (2050, dict(headTilt=13 * m, gazeX=0.35 * m, gazeY=-0.25, headTurn=-0.05 * m)),
                  (2700, dict(headTilt=16 * m, gazeX=0.5 * m, gazeY=-0.2, headTurn=0)))
    body = track((700, dict(bodyRotation=3 * m, bodyX=0, bodyY=0, scale=1)),
                 (1300, dict(bodyRotation=4 * m, bodyX=0.9 * m, bodyY=-0.8, scale=1.01)),
                 (2000, dict(bodyRotation=2.5 * m, bodyX=-0.4 * m, bodyY=0.2, scale=1.0)),
                 (2700, dict(bodyRotation=3 * m, bodyX=0, bodyY=0, scale=1)))
    hips = track((700, hip()), (1300, hip(-2.5, 1.5)), (2000, hip(1.5, -1.0)), (2700, hip()))
    # The ear catches something twice, and a blink part way through.
    ears = track((700, dict(ears=0.6)), (1050, dict(ears=0.95)), (1250, dict(ears=0.55)), (1900, dict(ears=0.6)),
                 (2150, dict(ears=1.0)), (2400, dict(ears=0.6)), (2700, dict(ears=0.6)))
    blink = track((700, dict(lidLeft=0, lidRight=0)), (1600, dict(lidLeft=0, lidRight=0)),
                  (1670, dict(lidLeft=1, lidRight=1)), (1760, dict(lidLeft=0, lidRight=0)),
                  (2700, dict(lidLeft=0, lidRight=0)))
    tail = track((700, dict(tailSwing=0)), (1400, dict(tailSwing=-0.35 * m)), (2100, dict(tailSwing=0.25 * m)),
                 (2700, dict(tailSwing=0)))
    layered(a, 700, 2700, [beats, heads, body, hips, tail, ears, blink])

    # Turned well round toward the sound on its own left, three-quarters, the head tipped back a
    # little and the eyes half shut, content; the hand on that side held out palm up by the hip as
    # if weighing what it hears, lifting a little with each slow "mm-hm" nod. Hearing_2 tips its
    # head over with a fist on the hip; Hearing_4 squints with knuckles at the chin.
    a = add(Anim('Hearing_3', loop_from=600))
    m = OWN_LEFT
    weigh = lambda up=0.0: dict(arm_to('r', 31.0, -9.0 - 3.0 * up, False), rightWrist=round(-10 - 8 * up, 2))
    loose = lambda k=0.0: {'leftShoulder': 3 * k, 'leftElbow': 8 + 8 * k, 'leftWrist': 6 * k}
    # Every swing a whole number of times a cycle, each on its own phase: nothing stops together,
    # and the loop joins while all of it is on the move.
    def listening(t):
        u = 2 * math.pi * (t - 600) / 1800.0
        return pose(weigh(0.5 * math.sin(2 * u - 0.7) + 0.2 * math.sin(u)), loose(0.6 * math.sin(u + 1.2)),
                    headTurn=round((0.96 + 0.04 * math.sin(u)) * m, 3), headNod=round(-0.08 + 0.2 * math.sin(2 * u), 3),
                    headTilt=round((5 + 1.5 * math.sin(u + 0.5)) * m, 2), gazeX=round((0.7 - 0.06 * math.sin(u)) * m, 3),
                    bodyRotation=round((4 + math.sin(u - 0.4)) * m, 2), bodyX=round((1.2 + 0.3 * math.sin(u - 0.4)) * m, 2),
                    bodyY=round(0.6 * math.sin(2 * u - 0.3), 2), tailSwing=round((-0.15 - 0.22 * math.sin(u - 1.0)) * m, 3))
    turned = dict(gazeY=-0.15, ears=0.8, lidLeft=0.5, lidRight=0.5, smile=0.55, browLeft=0.45, browRight=0.45,
                  scaleX=0.88)
    a.at(600, pose(listening(600), turned, rightHand=PALM_UP))
    # One slow, contented blink a cycle, the smile warming after it.
    lids = track((600, dict(lidLeft=0.5, lidRight=0.5, smile=0.55)), (1000, dict(lidLeft=0.65, lidRight=0.65)),
                 (1080, dict(lidLeft=1, lidRight=1)), (1160, dict(lidLeft=1, lidRight=1)),
                 (1350, dict(lidLeft=0.45, lidRight=0.45, smile=0.65)), (1700, dict(lidLeft=0.55, lidRight=0.55)),
                 (2400, dict(lidLeft=0.5, lidRight=0.5, smile=0.55)), start=turned)
    layered(a, 600, 2400, [listening, lids], step=75)

    # Turned toward the sound and leaning in, narrowing its eyes and tipping its head further, the
    # knuckles at the chin: the doubtful listener.
    a = add(Anim('Hearing_4', loop_from=600))
    m = OWN_RIGHT
    held = dict(headTurn=0.8 * m, ears=0.6, gazeX=0.9 * m, browLeft=0.5, browRight=0.5, headTilt=3 * m,
                bodyRotation=3 * m, tailSwing=-0.2 * m)
    hand = lambda dy=0.0: dict(arm_to('r', -2.0, -26.0 + dy, 'down'), rightWrist=18)
    # Flat on the chest: a fist there reads as a ball at small sizes.
    held.update(hand(), rightHand=OPEN)
    # Up in front, the elbow staying low by the side, the knuckles turning in to the chin:
    # bent the same way all the way up, so the forearm does not swing out round the elbow.
    a.via(330, dict(arm_to('r', 9.0, -9.0, 'down'), rightWrist=8), ease='in', rightHand=OPEN)
    a.at(600, **held)
    a.at(1000, hand(0.5), rightWrist=26, headTurn=0.9 * m, headTilt=9 * m, ears=0.9, lidLeft=0.35, lidRight=0.35,
         browLeft=0.8, browRight=0.2, bodyRotation=5 * m, mouthWidth=-0.3, bodyY=-0.9, scale=1.012, bodyX=0.8 * m)
    a.at(1500, hand(-0.5), rightWrist=14, headTilt=7 * m, ears=0.8, tailSwing=0.1 * m, bodyY=0.3, scale=1.0,
         bodyX=0.3 * m)
    a.at(2000, **dict(held, headNod=0, lidLeft=0, lidRight=0, smile=0, mouthWidth=0, bodyY=0, scale=1, bodyX=0))

    # -- appearing and vanishing --

    # The smoke bursts out in about 100 ms and covers the figure whole; the figure goes or comes
    # in one step under it, then the smoke parts.
    a = add(Anim('Hide', hides=True))
    _front_passes(a, 20, [(round(dt * 0.8), p) for dt, p in EARS_UP], right=True, left=True, lag=30,
                  vary=EARS_VARY)
    a.at(300, pose(arms(left=(-31, -46), right=(29, -43), lh=OPEN, rh=OPEN)), ease='inOut', smile=0.6,
         lidLeft=1, lidRight=1, bodyY=-3, scale=1.03)
    # Out over three frames, covering him as he fades under it; it billows on while
    # he goes, then parts.
    a.at(390, ease='linear', smoke=0.6)
    a.at(600, ease='linear', smoke=1)
    a.at(600, ease='hold', opacity=0, scale=0.5)
    a.at(1100, ease='linear', smoke=2)
    a.at(1150, pose(REST, opacity=0), ease='hold')

    # The arms and the tail are up before the figure shows (they follow the body a little late,
    # so a step there would show after the smoke parts). The smoke stands where the figure does:
    # bodyY must not step under it.
    a = add(Anim('Show'))
    # "Ta-da": the arms flung up and wide in a V, nearly straight, hands open; held in by the head
    # with the elbows bent the same pose reads as hands up.
    a.at(0, pose(arms(left=(-39, -53), right=(37, -51), lh=OPEN, rh=OPEN)), opacity=0, scale=0.5,
         tailSwing=0.6)
    # Out over three frames before it billows, not in one.
    a.at(90, ease='linear', smoke=0.6)
    a.at(150, ease='linear', smoke=1)
    a.at(150, ease='hold', opacity=1, scale=1.04, smile=0.7, browLeft=0.6, browRight=0.6)
    a.at(600, arms(left=(-42, -57), right=(40, -55)), ease='out', smoke=2, sparkles=1.3, scale=1.02, bodyY=-2,
         tailSwing=-0.2, leftWrist=-8, rightWrist=10, headTilt=4, headNod=-0.15, mouthOpen=0.35, teeth=0.3)
    a.at(600, ease='hold', smoke=0)
    # The "ta-da" is held a moment, then the arms come down round the outside.
    a.at(780, arms(left=(-40, -54), right=(39, -52)), headTilt=-3, headNod=-0.05, smile=0.75, sparkles=1.45,
         tailSwing=0.1, bodyY=-2.5, leftWrist=6, rightWrist=-4, mouthOpen=0.2, teeth=0.1)
    # Then a lower, open "here I am", palms up, the elbows dropping first and the genie's right
    # hand a touch behind the other; on the way the elbows come in and the hands drop before the
    # chest, the forearms toward the viewer, and open out from there still a little toward us; then down
    # to rest, a touch past it and back.
    present = lambda up, fore, lift=0.0, forward=None: (
        dict(both(up, fore + lift, forward, left=False)),
        dict(both(up, fore - lift, forward, right=False, spread=(3.0, -6.0))))
    # Out of the V the elbows fold in before the ears, the forearms turned toward us, so that the
    # arms never stand bent out at the shoulders with the hands by the head.
    _front_passes(a, 800, [(0, (132.0, 158.0, 0.35)), (50, (80.0, 186.0, 1.0)), (100, (30.0, 172.0, 1.0)),
                           (145, (-4.0, 150.0, 0.85)), (185, (-20.0, 128.0, TOWARD_ABOVE))], True, True, 25,
                  (4.0, -8.0))
    # Open hands, not fists, while they pass before the chest; over palm up only as they open out.
    r, l = present(-14, 98, forward=TOWARD)
    a.via(1035, dict(r, **l), ease='linear', leftHand=OPEN, rightHand=OPEN)
    r, l = present(11, 70, forward=0.65)
    a.via(1055, r, ease='linear')
    r, l = present(10, 66, forward=0.45)
    a.at(1090, pose(l, leftHand=PALM_UP, rightHand=PALM_UP, rightForward=r['rightForward']), leftWrist=0, rightWrist=0, headTilt=0, sparkles=1.6, bodyY=-1, tailSwing=-0.15)
    r, l = present(14, 78, 8)
    a.via(1260, r, ease='inOut')
    a.at(1320, l, sparkles=1.7, headTilt=4, headNod=-0.08, smile=0.85, bodyY=-2, tailSwing=0.15)
    a.via(1520, both(14, 30, 0.0, left=False, spread=(0, 0)), ease='in', rightHand=OPEN)
    a.via(1580, both(14, 30, 0.0, right=False, spread=(2.0, -5.0)), ease='linear', leftHand=OPEN)
    a.via(1720, {'leftShoulder': -2, 'leftElbow': 5, 'rightShoulder': -3, 'rightElbow': 7}, ease='out',
          tailSwing=-0.2, bodyY=0.4, sparkles=1.8, smile=0.4)
    a.rest(1950)
    a.frames[-1]['pose'] = dict(a.frames[-1]['pose'], sparkles=0)

    # -- idle moments --

    # A deep breath: the chin lifts first, the shoulders and the chest rise after it, held a moment;
    # then a contented sigh out, the shoulders dropping a touch below rest and the head dipping, the
    # tail swinging through after the body.
    a = add(Anim('Idle1_1'))
    # Fists on the hips for it, chest out; the genie's right fist (the viewer's left) a beat late.
    def hip(side, dy, late=0):
        x = 21.0 if side == 'r' else -21.0
        prefix = 'right' if side == 'r' else 'left'
        hang = {prefix + 'Shoulder': 0, prefix + 'Elbow': 0, prefix + 'Wrist': 0}
        on = lambda d: dict(arm_to(side, x, 1.0 + d, True), **{prefix + 'Wrist': -10})
        return track((0, hang), (350 + late, hang), (850 + late, on(dy[0])), (1300 + late, on(dy[1])),
                     (1900 + late, on(dy[2])), (2450 + late // 2, hang), (2600, hang))
    # Surveying the room from its own left to its own right, the chin up, then a satisfied nod.
    heads = track((0, dict(headNod=0, headTilt=0, headTurn=0, gazeX=0)),
                  (750, dict(headNod=-0.25, headTilt=-2, headTurn=0.35 * OWN_LEFT, gazeX=0.8 * OWN_LEFT)),
                  (1050, dict(headTurn=0.3 * OWN_LEFT, gazeX=0.6 * OWN_LEFT)),
                  (1600, dict(headNod=-0.2, headTilt=-1, headTurn=0.35 * OWN_RIGHT, gazeX=0.8 * OWN_RIGHT)),
                  (2000, dict(headNod=0.15, headTilt=1.5, headTurn=0, gazeX=0)),
                  (2600, dict(headNod=0, headTilt=0)))
    faces = track((0, dict(lidLeft=0, lidRight=0, mouthOpen=0, mouthWidth=0, smile=0)),
                  (800, dict(lidLeft=0.4, lidRight=0.4, mouthOpen=0.1, mouthWidth=-0.6)),
                  (1300, {}), (1900, dict(lidLeft=0.5, lidRight=0.5, mouthOpen=0.12, mouthWidth=-0.2, smile=0.2)),
                  (2050, dict(lidLeft=1, lidRight=1), 'in'), (2150, {}),
                  (2350, dict(lidLeft=0.15, lidRight=0.15, mouthOpen=0, mouthWidth=0), 'out'),
                  (2600, dict(lidLeft=0, lidRight=0, smile=0)))
    bodies = track((0, dict(bodyY=0, scale=1, bow=0)), (1000, dict(bodyY=-3, scale=1.035, bow=-2)),
                   (1350, dict(bodyY=-3.2, scale=1.037)), (2050, dict(bodyY=1, scale=0.995, bow=2.5)),
                   (2600, dict(bodyY=0, scale=1, bow=0)))
    fists = shapes((520, {'rightHand': FIST}), (590, {'leftHand': FIST}), (2250, {'rightHand': OPEN, 'leftHand': OPEN}))
    tails = track((0, dict(tailSwing=0)), (1150, dict(tailSwing=0.25)), (1800, dict(tailSwing=-0.3)),
                  (2600, dict(tailSwing=0)))
    layered(a, 0, 2600, [heads, faces, bodies, hip('r', (0, -1.5, 0.5)), hip('l', (0.5, -1.2, 0.8), late=70), fists,
                         tails])

    # Small glances while at rest, each with its own pace and a touch of its own: the head leads,
    # the weight and the shoulders follow, the tail swings through, and a hand does something small.
    def glance(name, look, t_look, t_blink, t_back, t_end, drift=None, blink_kw=None, lean=None, hand=None,
               stroke=None, shape=None, stagger=0, lift=None, drop=None):
        a = add(Anim(name))
        drift = drift or {}
        t_drift = min(t_blink + 500, t_back - 150)
        moved = [c for c in CHANNELS if (c in look or c in drift) and c != 'tailSwing']
        faces = track((0, {c: REST[c] for c in moved}),
                      (t_look, {c: v for c, v in look.items() if c != 'tailSwing'}),
                      (t_drift, {c: v for c, v in drift.items() if c != 'tailSwing'}),
                      (t_back, {}), (t_end, {c: REST[c] for c in moved}))
        lids, b = look.get('lidLeft', 0.0), t_blink
        kw = dict(dict(shut=70, hold=60, reopen=110), **(blink_kw or {}))
        shut = dict(lidLeft=1, lidRight=1)
        lidded = track((0, dict(lidLeft=0, lidRight=0)), (t_look, dict(lidLeft=lids, lidRight=lids)),
                       (b, {}), (b + kw['shut'], shut, 'in'), (b + kw['shut'] + kw['hold'], shut),
                       (b + kw['shut'] + kw['hold'] + kw['reopen'], dict(lidLeft=lids, lidRight=lids), 'out'),
                       (t_back, {}), (t_end, dict(lidLeft=0, lidRight=0)))
        faces = [(t, {c: v for c, v in f.items() if c not in ('lidLeft', 'lidRight')}) for t, f in faces]
        lean = lean or {}
        mid = (t_look + t_back) // 2
        bodies = track((0, dict(bodyRotation=0, bodyX=0, bodyY=0, scale=1)),
                       (t_look + 180, lean, 'out'),
                       (mid, dict(bodyY=lean.get('bodyY', 0) - 0.9, scale=1.012)),
                       (t_back + 80, dict(bodyY=lean.get('bodyY', 0) + 0.2, scale=1.0)),
                       (t_end, dict(bodyRotation=0, bodyX=0, bodyY=0, scale=1)))
        swing = look.get('tailSwing', -0.25 * (lean.get('bodyRotation', 0) > 0) + 0.25 * (lean.get('bodyRotation', 0) < 0))
        tails = track((0, dict(tailSwing=0)), (t_look + 130, dict(tailSwing=swing)),
                      (t_drift + 130, dict(tailSwing=drift.get('tailSwing', -0.5 * swing))),
                      (t_back + 130, dict(tailSwing=0.3 * swing)), (t_end, dict(tailSwing=0)))
        layers = [faces, lidded, bodies, tails]
        if hand:
            hang = {c: 0 for c in hand}
            up, down = t_look + 150, t_back - 50
            points = [(0, hang), (t_look - 200, hang), (up + 300, hand)]
            if lift:
                # Up and down past the hip close in, the forearm toward the viewer, not out level.
                points[2:2] = [((t_look - 200 + up + 300) // 2, dict(hang, **lift), 'in')]
                points[3] = points[3] + ('out',)
            t, k = up + 300, 0
            while stroke and t + 260 < down:
                t += 260
                points.append((t, stroke if k % 2 == 0 else hand))
                k += 1
            points += [(t + 100, hand)] + ([((t + 100 + t_end) // 2, dict(hang, **(drop or lift)), 'in')] if lift else []) + \
                [(t_end, hang, 'out') if lift else (t_end, hang)]
            if stagger:
                # Two hands: the genie's right (the viewer's left) a beat behind the other.
                own = lambda p, side: (p[0], {c: v for c, v in p[1].items() if c.startswith(side)}) + tuple(p[2:])
                late = lambda p: (p[0] + stagger if 0 < p[0] < t_end else p[0],) + p[1:]
                layers.append(track(*[own(p, 'right') for p in points]))
                layers.append(track(*[own(late(p), 'left') for p in points]))
            else:
                layers.append(track(*points))
            names = [c for c in ('leftHand', 'rightHand') if c.replace('Hand', 'Shoulder') in hand]
            layers.append(shapes((t_look, {c: shape for c in names}), (t_end - 200, {c: OPEN for c in names})))
        layered(a, 0, t_end, layers)

    # Its own right, a brow lifting on that side; the weight goes onto that side with a fist on
    # that hip.
    glance('Idle1_2', dict(gazeX=OWN_RIGHT, headTurn=0.55 * OWN_RIGHT, headTilt=4 * OWN_RIGHT, browLeft=0.7,
                           browRight=0.15, smile=0.3, ears=0.3), 380, 900, 1800, 2300,
           drift=dict(headTurn=0.45 * OWN_RIGHT, headTilt=6 * OWN_RIGHT, gazeX=0.8 * OWN_RIGHT, smile=0.4),
           lean=dict(bodyRotation=3.5 * OWN_RIGHT, bodyX=2.0 * OWN_RIGHT, bodyY=-1.0),
           hand=dict(arm_to('l', -22, 0, True), leftWrist=-14), shape=FIST)
    # Its own left, slower, with a sly corner of a smile, rubbing the palms together in front of
    # the chest as if a plan were hatching.
    glance('Idle1_3', dict(gazeX=OWN_LEFT, headTurn=0.3 * OWN_LEFT, headTilt=3 * OWN_LEFT, smile=0.45,
                           mouthWidth=0.25, browLeft=-0.3, browRight=0.2), 550, 1250, 2300, 2850,
           blink_kw=dict(shut=90, hold=70, reopen=140),
           lean=dict(bodyRotation=2 * OWN_LEFT, bodyX=0.8 * OWN_LEFT),
           hand=dict(arms(left=(-4.0, -14.0, True), right=(4.0, -14.5, True))),
           stroke=dict(arms(left=(-1.0, -15.5, True), right=(7.0, -13.0, True))), shape=OPEN)
    # Up to its own right, head turned and tipped, curious, a finger tapping the lips.
    glance('Idle1_4', dict(gazeX=0.8 * OWN_RIGHT, gazeY=-0.8, headTurn=0.35 * OWN_RIGHT, headTilt=-4 * OWN_RIGHT,
                           headNod=-0.2, browLeft=0.5, browRight=0.3), 500, 1100, 2100, 2600,
           lean=dict(bodyRotation=1.5 * OWN_RIGHT, bodyY=-1),
           hand=dict(arm_to('r', 1.0, -30.0, 'down'), rightWrist=25),
           stroke=dict(arm_to('r', 1.5, -28.5, 'down'), rightWrist=35), shape=POINT)
    # Down at his own nails: his right hand (the viewer's left) comes up out beside the chest, the
    # fingers spread and the elbow low, and turns this way and that; the head tips to it and the
    # look down ends in a slow heavy blink, while the other arm hangs and the weight leans after.
    glance('Idle1_5', dict(gazeX=-0.75, gazeY=0.9, headNod=0.55, bow=4, headTurn=-0.25, headTilt=-6, lidLeft=0.25,
                           lidRight=0.25, browLeft=0.3, browRight=0.2, tailSwing=0.25), 280, 1000, 1950,
           2450, drift=dict(gazeX=-0.85, headTurn=-0.28, headTilt=-8, tailSwing=-0.25),
           blink_kw=dict(shut=110, hold=110, reopen=170),
           lean=dict(bodyX=-1.0, bodyRotation=-1.5),
           hand=dict(arm_to('l', -25, -10, 'down'), leftWrist=-25, leftForward=0.7),
           stroke=dict(arm_to('l', -24, -11.5, 'down'), leftWrist=5, leftForward=0.65), shape=OPEN,
           lift=dict(leftShoulder=-15, leftElbow=20, leftWrist=-10, leftForward=0.8),
           # Down, the forearm unfolds and hangs nearly straight before the hip, still bent the way
           # it was: bent the other way there it flips over in a frame.
           drop=dict(leftShoulder=-12, leftElbow=-44, leftWrist=-6, leftForward=0.5))
    # Straight up, chin raised, ears pricked, the lips pursed, one hand patting the belly slowly
    # as if something up there had been a good meal; the eyes roam across before coming back.
    glance('Idle1_6', dict(gazeY=-1, headNod=-0.35, ears=0.4, mouthWidth=-0.4, browLeft=0.3, browRight=0.3),
           380, 650, 1800, 2300, drift=dict(gazeX=0.35, ears=0.25),
           lean=dict(bodyY=-2),
           hand=dict(arms(left=(-7.0, -4.0, True)), leftWrist=-10),
           stroke=dict(arms(left=(-6.0, -1.0, True)), leftWrist=-4), shape=OPEN)

    a = add(Anim('Idle2_1'))
    # The wisp snakes: wave after wave runs down the tail, growing and dying away, the hips setting
    # each one off a beat ahead and the loose arms swinging after them. He looks down over his
    # shoulder to watch it, the eyes and head chasing the tip from side to side, amused; at the
    # end he glances back up, pleased with himself.
    end = 3100
    waves = [(260, 0.35), (560, -0.8), (860, 1.0), (1160, -1.0), (1460, 1.0), (1760, -0.95), (2060, 0.8),
             (2360, -0.55), (2660, 0.25)]
    tails = track((0, dict(tailSwing=0)), *[(t, dict(tailSwing=w)) for t, w in waves], (end, dict(tailSwing=0)))
    # The hips lead the tail by a little over a tenth of a second.
    hips = track((0, dict(bodyX=0, bodyRotation=0)),
                 *[(t - 140, dict(bodyX=1.8 * w, bodyRotation=1.6 * w)) for t, w in waves],
                 (end - 140, dict(bodyX=0, bodyRotation=0)), (end, {}))
    arms_swing = lambda k: track((0, dict(leftShoulder=0, leftElbow=0, rightShoulder=0, rightElbow=0)),
                                 *[(t + 60, dict(leftShoulder=(4 - 6 * w) * k, leftElbow=-(3 + 4 * w) * k,
                                                 rightShoulder=(4 + 6 * w) * k, rightElbow=-(3 - 4 * w) * k))
                                   for t, w in waves],
                                 (end, dict(leftShoulder=0, leftElbow=0, rightShoulder=0, rightElbow=0)))
    # The eyes follow the tip (the tail is taken late), the head a beat after the eyes.
    eyes = track((0, dict(gazeX=0, gazeY=0)), (200, dict(gazeX=0.2, gazeY=0.9)),
                 *[(t + 90, dict(gazeX=0.55 * w, gazeY=1.0)) for t, w in waves[1:7]],
                 (2300, dict(gazeX=0.1, gazeY=0.7)), (2600, dict(gazeX=-0.05, gazeY=0.0)), (end, dict(gazeX=0, gazeY=0)))
    heads = track((0, dict(headNod=0, headTurn=0, headTilt=0, bow=0)),
                  (300, dict(headNod=0.6, headTurn=0.05, headTilt=2, bow=3)),
                  *[(t + 170, dict(headNod=0.75, headTurn=0.25 * w, headTilt=6 * w, bow=5)) for t, w in waves[1:7]],
                  (2400, dict(headNod=0.35, headTurn=0.05, headTilt=1, bow=2)),
                  (2700, dict(headNod=-0.1, headTurn=0, headTilt=-2, bow=0)),
                  (end, dict(headNod=0, headTurn=0, headTilt=0)))
    faces = track((0, dict(smile=0, browLeft=0, browRight=0, lidLeft=0, lidRight=0)),
                  (400, dict(smile=0.35, browLeft=0.35, browRight=0.2, lidLeft=0.15, lidRight=0.15)),
                  (1300, dict(smile=0.6)), (1480, dict(lidLeft=1, lidRight=1), 'in'), (1540, {}),
                  (1680, dict(lidLeft=0.15, lidRight=0.15), 'out'),
                  (2550, dict(smile=0.7, browLeft=0.5, browRight=0.5, lidLeft=0, lidRight=0)),
                  (end, dict(smile=0, browLeft=0, browRight=0)))
    breath = track((0, dict(bodyY=0, scale=1)), (700, dict(bodyY=-1.2, scale=1.014)), (1500, dict(bodyY=0.3, scale=1.0)),
                   (2300, dict(bodyY=-1.0, scale=1.012)), (end, dict(bodyY=0, scale=1)))
    layered(a, 0, end, [tails, hips, arms_swing(1.0), eyes, heads, faces, breath], step=60)

    # Dotting and crossing what he has just written, just above the parchment.
    IDLE_TOUCH_UP = [(220, 8.0, -4.0), (340, 2.0, -3.0), (440, 1.5, -0.5), (560, 5.0, -2.5), (660, 5.5, 0.0),
                     (820, 9.0, -3.0)]

    def stow_read_scroll(a, t0):
        # As stow_scroll() after reading, but his left fist (the viewer's right) meets the roll
        # on its own side of the middle and lets go straight out: reaching across, the forearm
        # folded up to the shoulder and flipped back down in a few frames.
        a.at(t0 + 200, pose(close_scroll(dy=3.0, width=18.0, forward=0.7), scroll=scroll_opened(18.0)),
             **STOW_FACE)
        a.at(t0 + 400, pose(scroll_hold_arm('l', -6.0, -3.0, 0.7), scroll_hold_arm('r', 1.5, -3.5, 0.7)),
             scroll=0.1)
        tuck_scroll_away(a, t0, scroll_hold_arm('r', 8.0, -2.0, 0.55))

    a = add(Anim('Idle2_2'))
    # The scroll held up before the chest: the elbows hang by the sides and the forearms turn
    # toward the viewer, instead of the arms spread wide to hold it fully open.
    # It appears in his hand with a twinkle; while he reads, the head sways along the lines and
    # settles lower down the page, a breath lifting the chest.
    # Held a little lower and narrower than to read on request, the elbows nearer the sides.
    hold = dict(close_scroll(dy=3.0, width=26.0, forward=0.7), scroll=scroll_opened(26.0))
    turn = dict(close_scroll(dy=1.0, width=22.0, rdy=-2.0, forward=0.7), scroll=scroll_opened(22.0))
    held = pose(READING, hold)
    t = fetch_scroll(a, 0)
    a.at(t, held)
    end, layers = read_layers(t, 3, held, page_at=1300, blink_at=650)
    page = t + 1300
    layers[3] = arm_layer([(t, hold), (page, hold), (page + 220, turn), (page + 480, hold), (end, hold)])
    span = end - t
    lean = track((t, dict(headTilt=READING['headTilt'], bow=READING['bow'], smile=0.0)),
                 (t + span * 2 // 10, dict(headTilt=-5.5, bow=5.0)),
                 (t + span * 4 // 10, dict(headTilt=-1.5, bow=4.5, smile=0.3)),
                 (t + span * 6 // 10, dict(headTilt=-4.5, bow=6.0)),
                 (t + span * 8 // 10, dict(headTilt=-1.0, bow=4.5, smile=0.2)),
                 (end, dict(headTilt=READING['headTilt'], bow=READING['bow'], smile=0.0)), start=READING)
    t = layered(a, t, end, layers + [lean])
    stow_read_scroll(a, t)

    a = add(Anim('Idle2_3'))
    # Scroll and quill come out of the sash with a twinkle and go back the same way. Between the
    # lines the quill goes back over the words on the page, not up to the ink: held up there the
    # arm stands out winged past the body for half a second.
    t = fetch_scroll(a, 0, quill=True)
    a.at(t, pose(WRITING))
    t = layered(a, t, *write_layers(t, 1, WRITING, dip_after=0, blink_at=500, touch_up=IDLE_TOUCH_UP))
    stow_scroll(a, stow_quill(a, t))

    a = add(Anim('Idle3_1'))
    stretch = arms(left=(-18, -66), right=(22, -62), lh=FIST, rh=FIST)
    # The fists come up beside the shoulders, elbows leading out, then push up: nothing crosses
    # the chest or the face on the way.
    lift = arms(left=(-28, -38, True), right=(27, -35, True), lh=FIST, rh=FIST)
    front_rise(a, 145, left=True, step=55)
    a.at(420, pose(lift), ease='inOut', bodyY=-2, headNod=-0.3, lidLeft=0.4, lidRight=0.4, mouthOpen=0.2)
    # The yawn: head tipped back, eyes screwed shut, the mouth a tall oval a third of the face.
    # The whole upper body arches back into it, so the tipped-back head reads at 1x.
    a.at(700, pose(stretch), ease='inOut', bodyY=-5, scale=1.04, headNod=-0.6, headTilt=-4, lidLeft=0.7,
         lidRight=0.7, mouthOpen=0.5, mouthWidth=-0.2, bow=-4, tailSwing=0.2)
    # At the top of the yawn the arms open into a V and reach, then draw in a little as it fades:
    # held straight up and parallel they read as a stiff pose, not a stretch.
    reach = arms(left=(-28, -61), right=(31, -58), lh=FIST, rh=FIST)
    easing = arms(left=(-22, -64), right=(26, -61), lh=FIST, rh=FIST)
    a.at(1300, pose(reach), headNod=-0.85, headTilt=-6, lidLeft=1, lidRight=1, mouthOpen=1,
         mouthWidth=-0.1, browLeft=0.6, browRight=0.6, worry=0.4, ears=0.4, bow=-8, bodyRotation=-2, tailSwing=-0.2)
    a.at(1800, pose(easing), lidLeft=1, lidRight=1, mouthOpen=0.9, headNod=-0.75, headTilt=-5, bow=-7, bodyRotation=1.5,
         tailSwing=0.15)
    a.at(2100, pose(lift), mouthOpen=0.3, headNod=-0.2, headTilt=-2, lidLeft=0.7, lidRight=0.7, bow=0,
         bodyRotation=0, tailSwing=0)
    front_drop(a, 2250, left=True, step=70)
    a.at(2700, values=pose(REST, lidLeft=0.5, lidRight=0.5, mouthOpen=0.05, headNod=0.1), ease='out')
    a.rest(3050)

    a = add(Anim('Idle3_2', loop_from=1800))
    a.at(700, lidLeft=0.7, lidRight=0.7, headNod=0.3)
    a.at(1100, lidLeft=0.4, lidRight=0.4, headNod=0)
    a.at(1800, {'leftShoulder': -6, 'rightShoulder': -6, 'leftElbow': -12, 'rightElbow': -12}, lidLeft=1, lidRight=1, headNod=0.7, headTilt=10, sleep=1,
         mouthOpen=0.15, mouthWidth=-0.6, bodyY=3, tailSwing=0.2)
    # Asleep, the head rides the breath: it lifts and rolls back a little on each breath in and
    # sinks again on the way out, the shoulders rising with the chest, so the loop is not a still.
    a.at(3000, {'leftShoulder': -3, 'rightShoulder': -4, 'leftElbow': -10, 'rightElbow': -9}, ease='inOut',
         sleep=1.5, scale=1.025, bodyY=1.5, mouthOpen=0.25, tailSwing=-0.2, headNod=0.55, headTilt=7.5)
    a.at(4200, {'leftShoulder': -6, 'rightShoulder': -6, 'leftElbow': -12, 'rightElbow': -12}, ease='inOut',
         sleep=2, scale=1.0, bodyY=3, mouthOpen=0.15, tailSwing=0.2, headNod=0.7, headTilt=10)

    # -- looking about --

    FACE_CHANNELS = ('headTurn', 'headTilt', 'headNod', 'gazeX', 'gazeY', 'lidLeft', 'lidRight', 'browLeft',
                     'browRight', 'smile')
    BODY_CHANNELS = ('bodyRotation', 'bodyX', 'bodyY', 'scale', 'bow')
    only = lambda values, names, **more: dict({c: values.get(c, REST[c]) for c in names}, **more)

    def look_hold(a, d, arrive, held):
        """A long look: the head arrives first, the shoulders and the weight follow it, the tail
        swings through; a slow breath; one hand finds something to do and goes back down before
        the look is handed on, so that ...Blink and ...Return take it up from the same pose."""
        face, body = only(held, FACE_CHANNELS), only(held, BODY_CHANNELS)
        tail = held.get('tailSwing', 0)
        if d in ('Left', 'Right'):
            m = OWN_LEFT if d == 'Left' else OWN_RIGHT
            # The hand on the side looked at comes up close in front, then the elbow swings out to
            # that side and the hand settles flat over the brow like a visor, the forearm seen from
            # the side and clear of the face; the weight leans over toward what he is looking at. It
            # comes down the way it went up, in front, before the look is handed on.
            side = 'r' if m > 0 else 'l'
            arm = 'left' if side == 'l' else 'right'
            # Toward the viewer while the hand is before the body; turned back to the side by the
            # time the elbow is out, eased so the cuff does not shimmer.
            SHADE_FORWARD = 0.12
            shade = lambda dx=0.0, dy=0.0: dict(
                arm_to(side, (15.0 + dx) * m, -59.0 + dy, True), **{arm + 'Wrist': -28, arm + 'Forward': SHADE_FORWARD})
            passing = lambda upper, fore, forward, wrist=0: dict(bent(side, upper, fore, forward), **{arm + 'Wrist': wrist})
            hang = {arm + c: 0 for c in ('Shoulder', 'Elbow', 'Wrist', 'Forward')}
            end = 3200
            faces = track((0, {}), (600, only(arrive, FACE_CHANNELS), 'out'), (1000, face),
                          (1500, dict(gazeX=face['gazeX'] * 0.8, gazeY=0.25, headTilt=face['headTilt'] + m,
                                      browLeft=-0.2, browRight=-0.2)),
                          (2200, dict(gazeX=face['gazeX'], gazeY=-0.1, headTilt=face['headTilt'] + 2 * m,
                                      browLeft=0.3, browRight=0.3)),
                          (end, face))
            bodies = track((0, {}), (850, dict(bodyRotation=1.6 * body['bodyRotation'], bodyX=2.2 * m), 'out'),
                           (1500, dict(bodyRotation=1.4 * body['bodyRotation'], bodyY=-0.9, scale=1.012,
                                       bodyX=2.0 * m)),
                           (2300, dict(bodyY=0.2, scale=1.0, bodyX=1.2 * m, bodyRotation=body['bodyRotation'])),
                           (end, body))
            tails = track((0, {}), (750, dict(tailSwing=-0.45 * m)), (1400, dict(tailSwing=0.05 * m)),
                          (2100, dict(tailSwing=-0.2 * m)), (end, dict(tailSwing=tail)))
            # Up in one arc close in front: the elbow stays by the side while the forearm, turned
            # toward us, carries the hand up before the chest to the shoulder; only then does the
            # elbow rise to the brow.
            hands = track((0, hang), (700, hang), (790, passing(2.0, 8.0, 0.4), 'in'),
                          (880, passing(-6.0, 80.0, 0.9), 'linear'),
                          (990, passing(0.0, 150.0, 0.9), 'linear'),
                          (1090, passing(10.0, 180.0, 0.75, -5), 'linear'),
                          (1200, passing(50.0, 212.0, 0.45, -15), 'linear'),
                          (1290, passing(100.0, 232.0, 0.22, -30), 'linear'),
                          (1430, shade(), 'out'), (1800, shade(0.8, 0.5)), (2100, shade(-0.4, -0.6)),
                          (2300, shade(0.4, 0.2)),
                          # Down the same way: the elbow drops in by the side first, then the
                          # forearm, turned toward us, carries the hand down before the chest.
                          (2440, passing(138.0, 222.0, 0.25, -30), 'in'),
                          (2490, passing(104.0, 228.0, 0.4, -28), 'linear'),
                          (2540, passing(72.0, 217.0, 0.5, -22), 'linear'),
                          (2610, passing(40.0, 204.0, 0.65, -15), 'linear'),
                          (2700, passing(10.0, 180.0, 0.75, -5), 'linear'),
                          (2790, passing(0.0, 150.0, 0.9), 'linear'),
                          (2880, passing(-6.0, 80.0, 0.9), 'linear'),
                          (2960, passing(-4.0, 20.0, 0.5), 'linear'),
                          # The forearm straightens before it swings in to hang, so that the bend
                          # changes sides nearly straight, not in one frame at the hip.
                          (3040, passing(2.0, -2.0, 0.2), 'linear'),
                          (3170, hang, 'out'), (end, hang))
            layered(a, 0, end, [faces, bodies, tails, hands], step=80)
        elif d == 'Up':
            # The hands clasp before the chest, the chest lifting on a breath as he cranes up; his
            # left hand over the right, that elbow higher, so the clasp is not a mirror.
            clasp = lambda dy=0.0, lean=0.0: arms(left=(-3 + lean, -11 + dy, True), right=(7 + lean, -15.5 + dy, True))
            hang = dict(ZEROED_ARMS)
            end = 3000
            faces = track((0, {}), (600, only(arrive, FACE_CHANNELS), 'out'), (1000, face),
                          (1600, dict(gazeX=-0.35)), (2300, dict(gazeX=0.45, headTilt=face['headTilt'] + 2)),
                          (end, face))
            bodies = track((0, {}), (800, only(arrive, BODY_CHANNELS, bodyY=-1.8), 'out'),
                           (1500, dict(bow=-8, bodyY=-2.4, scale=1.015, bodyRotation=-1.5)),
                           (2300, dict(bow=-6.5, bodyY=-1.2, scale=1.0, bodyRotation=1)), (end, body))
            tails = track((0, {}), (700, dict(tailSwing=arrive.get('tailSwing', 0))), (1500, dict(tailSwing=0.2)),
                          (2300, dict(tailSwing=-0.25)), (end, dict(tailSwing=tail)))
            hands = track((0, hang), (600, hang), (1150, clasp()), (1700, clasp(-1.5, -1.0)),
                          (2300, clasp(0.5, 1.0)), (2850, hang), (end, hang))
            laced = shapes((880, {'leftHand': CUP, 'rightHand': CUP}), (2580, {'leftHand': OPEN, 'rightHand': OPEN}))
            layered(a, 0, end, [faces, bodies, tails, hands, laced])
        else:
            # Fists on the hips, elbows out, leaning over to peer down; the weight shifts as the
            # eyes search the floor.
            hips = lambda dy=0.0: dict(arms(left=(-21, 1 + dy, True), right=(21, 1 + dy, True)), leftWrist=-10,
                                       rightWrist=-10)
            hang = dict(ZEROED_ARMS, leftWrist=0, rightWrist=0)
            end = 3000
            faces = track((0, {}), (600, only(arrive, FACE_CHANNELS), 'out'), (1000, face),
                          (1600, dict(gazeX=-0.5, headTurn=-0.12)), (2300, dict(gazeX=0.5, headTurn=0.12)),
                          (end, face))
            bodies = track((0, {}), (800, only(arrive, BODY_CHANNELS), 'out'), (1100, body),
                           (1700, dict(bow=12, bodyX=-1.2, bodyRotation=-1.5, bodyY=0.8)),
                           (2400, dict(bow=11, bodyX=1.2, bodyRotation=1.5, bodyY=0.4)), (end, body))
            tails = track((0, {}), (800, dict(tailSwing=arrive.get('tailSwing', 0))),
                          (1800, dict(tailSwing=0.3)), (2500, dict(tailSwing=-0.3)), (end, dict(tailSwing=tail)))
            # The genie's right fist (the viewer's left) finds its hip a beat after the other.
            side = lambda v, p: {c: x for c, x in v.items() if c.startswith(p)}
            hands = track((0, side(hang, 'right')), (350, side(hang, 'right')), (800, side(hips(), 'right'), 'out'),
                          (1700, side(hips(-1), 'right')), (2400, side(hips(), 'right')),
                          (2850, side(hang, 'right')), (end, side(hang, 'right')))
            other = track((0, side(hang, 'left')), (420, side(hang, 'left')), (880, side(hips(0.8), 'left'), 'out'),
                          (1800, side(hips(-0.4), 'left')), (2450, side(hips(0.8), 'left')),
                          (2900, side(hang, 'left')), (end, side(hang, 'left')))
            fists = shapes((580, {'leftHand': FIST, 'rightHand': FIST}), (2620, {'leftHand': OPEN, 'rightHand': OPEN}))
            layered(a, 0, end, [faces, bodies, tails, hands, other, fists])

    # The look arrives with the tail swinging against it, then drifts a little in the hold. Its
    # end pose ("held") is where the ...Blink and ...Return of the family start and the ...Blink
    # ends, so the three chain without a step.
    LOOK_ARRIVE = {
        'Down': dict(headNod=1.25, tailSwing=0.15),
        'Left': dict(tailSwing=-0.3 * OWN_LEFT),
        'Right': dict(tailSwing=-0.3 * OWN_RIGHT),
        'Up': dict(headNod=-1.0, bow=-7, headTilt=9, bodyY=-1, tailSwing=-0.15),
    }
    LOOK_HELD = {
        'Down': dict(headNod=1.15, gazeX=0.2, bow=11, headTilt=4 * OWN_LEFT, browLeft=0.45, browRight=0.25,
                     tailSwing=0.05),
        'Left': dict(gazeX=0.8 * OWN_LEFT, headTilt=5 * OWN_LEFT, tailSwing=-0.1 * OWN_LEFT),
        'Right': dict(gazeX=0.8 * OWN_RIGHT, headTilt=5 * OWN_RIGHT, tailSwing=-0.1 * OWN_RIGHT),
        'Up': dict(headNod=-0.9, bow=-7, headTilt=7, gazeX=0.2, tailSwing=-0.05),
    }
    for d, values in LOOK.items():
        arrive = dict(values, **LOOK_ARRIVE[d])
        held = dict(arrive, **LOOK_HELD[d])
        a = add(Anim('Look' + d, returns_to='Look%sReturn' % d))
        look_hold(a, d, arrive, held)

        # The head dips a little with the blink, and the chest lifts and falls once on a breath.
        a = add(Anim('Look%sBlink' % d, returns_to='Look%sReturn' % d))
        a.at(0, held)
        lids = held.get('lidLeft', 0)
        nod = held.get('headNod', 0)
        y = held.get('bodyY', 0)
        a.at(200, held, scale=1.003, bodyY=y - 0.2)
        a.at(270, ease='in', lidLeft=1, lidRight=1, headNod=nod + 0.08, scale=1.006, bodyY=y - 0.45)
        a.at(330, lidLeft=1, lidRight=1, headNod=nod + 0.12, scale=1.009, bodyY=y - 0.7)
        a.at(440, ease='out', lidLeft=lids, lidRight=lids, headNod=nod + 0.08, scale=1.01, bodyY=y - 0.8)
        a.at(740, dict(held, headNod=nod, lidLeft=lids, lidRight=lids, scale=1, bodyY=y))

        # The eyes lead home; the head follows quickly and settles, rather than creeping in.
        a = add(Anim('Look%sReturn' % d))
        a.at(0, held)
        part = lambda f, **more: dict({k: v * f for k, v in held.items()}, **more)
        if d == 'Down':
            # Pupils first, and a blink on the way up.
            a.at(120, part(0.9, gazeX=0.1, gazeY=0.5), ease='in')
            a.at(190, part(0.75, gazeX=0, gazeY=0.15, lidLeft=1, lidRight=1), ease='linear')
            a.at(240, part(0.6, gazeX=0, gazeY=0, lidLeft=1, lidRight=1), ease='linear')
        else:
            a.at(120, part(0.9, gazeX=held['gazeX'] * 0.35, gazeY=held['gazeY'] * 0.35), ease='in')
        a.rest(560, ease='out')

    # -- flying --

    def fly(name, dx, dy, lean, lead, gather=None, home=None, punch=None, gather_via=None):
        a = add(Anim(name))
        tx, ty = (dx > 0) - (dx < 0), (dy > 0) - (dy < 0)
        # A hand that goes up in front on the way to the gather.
        if callable(gather_via):
            gather_via(a)
        # Gather, dart off with streaks behind, hover there, glide home.
        a.at(300, pose(gather or {}), bodyX=-dx * 0.12, bodyY=-dy * 0.12, scale=0.97, bodyRotation=-lean * 0.3,
             browLeft=-0.5, browRight=-0.5, smile=0.5)
        if callable(punch):
            punch(a)
        punch = () if callable(punch) else punch or ()
        for i, (t, v) in enumerate(punch):
            a.via(t, v, ease='inOut' if len(punch) == 1 else 'linear')
        a.at(800, pose(lead), ease='out', bodyX=dx, bodyY=dy, scale=1, bodyRotation=lean, trailX=tx,
             trailY=ty, tailSwing=-tx * 1.0 if tx else 0.6, mouthOpen=0.3, mouthWidth=-0.5)
        a.at(1300, bodyX=dx * 1.05, bodyY=dy * 1.05, trailX=tx * 0.3, trailY=ty * 0.3, bodyRotation=lean * 0.6,
             tailSwing=-tx * 0.6 if tx else -0.6, mouthOpen=0, smile=0.7)
        a.at(1700, trailX=0, trailY=0, bodyX=dx, bodyY=dy, tailSwing=0)
        if callable(home):
            home(a)
        for i, (t, v) in enumerate(() if callable(home) else home or ()):
            a.via(t, v, ease='in' if i == 0 else 'linear')
        a.rest(2600)

    # Diving: the arms swept down and back along the body, head first; hovering they stay close.
    fly('MoveDown', 0, 40, 0, pose(arms(left=(-30, 2), right=(30, 2), lh=OPEN, rh=OPEN), leftWrist=-20, rightWrist=-20, headNod=0.5,
                                   gazeY=1, bow=10))
    # A little parachute: the elbows bent out and the hands held low by the hips, palms down.
    # Gathering, the hands lift a little and the head comes up before the dive; dropping, the
    # hands float up, one and then the other, never as mirrors; hovering he keeps sinking slowly
    # with the streaks still above him, the hands and the tail fluttering out of step, and
    # rising home the streaks are below.
    a = A['MoveDown']
    fa = _front_arm
    # Gathered, the elbows already bent a little out, so that they do not go over from bent in
    # to bent out on the way to the parachute, nor dip in toward the belly.
    for t, arm in ((300, dict(fa('r', 16, 56), **fa('l', 11, 44))),
                   (800, dict(fa('r', 28, 58), **fa('l', 12, 20))),
                   (1300, dict(fa('r', 30, 62), **fa('l', 15, 24))),
                   (1700, dict(fa('r', 18, 30), **fa('l', 20, 34)))):
        a.key_at(t)['pose'].update(arm)
    a.key_at(300)['pose'].update(headNod=-0.2, leftWrist=14, rightWrist=10)
    a.key_at(800)['pose'].update(leftWrist=-6, rightWrist=-26, bodyRotation=2.5)
    a.key_at(1300)['pose'].update(bodyY=43, trailY=0.55, leftWrist=-20, rightWrist=-8, bow=6, tailSwing=-0.5)
    a.key_at(1700)['pose'].update(bodyY=45, trailY=0.4, leftWrist=-8, rightWrist=-18, bow=4, tailSwing=0.3)
    a.via_among(180, dict(fa('r', 8, 26), **fa('l', 5, 18)), ease='in')
    a.via_among(540, fa('r', 22, 40), ease='inOut')
    a.via_among(610, fa('l', 20, 36), ease='linear')
    a.via_among(1050, dict(fa('r', 13, 18), **fa('l', 29, 60)), bodyRotation=0.5, headTilt=-3, tailSwing=0.45,
                leftWrist=-12, rightWrist=-28)
    a.via_among(1500, dict(fa('r', 13, 16), **fa('l', 28, 56)), headTilt=2, leftWrist=-24, rightWrist=-6)
    a.via_among(1950, dict(fa('r', 12, 6), **fa('l', 16, 12)), ease='in', trailY=0)
    a.via_among(2150, trailY=0, tailSwing=0.5, ease='linear')
    # Rising home the arms hang straight and a little out, so that they come in to rest in one go:
    # a forearm still bent outward here would cross over on the way in, the hand swinging out
    # wider first and snapping in at the end.
    a.via_among(2250, dict(fa('r', 18, 18), **fa('l', 16, 16)), ease='linear')

    # The leading fist goes up in front to the shoulder and out ahead; home again it comes down
    # in front, the elbow first. It stays well inside the stage at the far end of the flight.
    # Before the dart he winds up the other way: leans back, sinks a little and cocks the fist at
    # the hip, the elbow already in front, so that it rises from there without crossing over.
    def fly_windup(a, side, dx, lean):
        cocked = _front_arm(side, -12.0, 24.0)
        cocked[('left' if side == 'l' else 'right') + 'Hand'] = FIST
        a.key_at(300)['pose'].update(cocked, bodyX=-dx * 0.2, bodyY=3, scale=0.95, bodyRotation=-lean * 0.5)

    # A raised hand comes home down in front to the hip, the elbow in and the forearm turning
    # over in a frame, and the arm then hangs straight, so that the elbow crosses over only where
    # the arm is straight: one arc, nothing folding over the belt and out again on the last
    # stretch. The key at rest comes after, 200 ms or more on.
    def return_arc(a, t, right=True, left=False, lag=30, settle=200, vary=(0.0, 0.0), then='linear'):
        _front_passes(a, t, [(0, RETURN_ABOVE), (RETURN_TURN, RETURN_BELOW), (settle, RETURN_HANG)],
                      right, left, lag, vary)
        a.frames[-1]['ease'] = then

    # The fist crosses level both ways still turned toward the viewer, seen end-on: turned back
    # into the picture any sooner, the forearm shows a frame held out flat at the side.
    FLIGHT_ABOVE = (FRONT_ABOVE[0], FRONT_ABOVE[1], 0.7)
    # Home the fist comes down on its own side: the elbow drops in by the ribs with the fist still
    # up, the forearm turned toward the viewer as it passes the shoulder, then down by the hip,
    # neither across the belt nor level out at the side.
    FLIGHT_HOME = [(-70, (50.0, 195.0, 0.6)), (0, (24.0, 176.0, 0.8)), (70, (8.0, 146.0, 0.9)),
                   (140, (3.0, 108.0, 0.95)), (210, (1.0, 68.0, 0.8)), (280, (0.0, 32.0, 0.4)),
                   (360, (0.0, 8.0, 0.1))]

    def fly_punch(a, side):
        _front_passes(a, 420, [(55, FRONT_BELOW), (95, FLIGHT_ABOVE), (150, FRONT_TOP)],
                      side == 'r', side == 'l', 0, (0.0, 0.0), first='linear')

    def fly_home_arc(a, side):
        # The fist turns toward the viewer while the elbow is still up, so that the forearm
        # tipping in over the shoulder on the way down is seen end-on, not as a bar; the elbow
        # then drops under the shoulder before it swings in, not across in one frame.
        a.via(1900, _front_arm(side, 80.0, 210.0, 0.45), ease='in')
        _front_passes(a, 2080, FLIGHT_HOME, side == 'r', side == 'l', 0, (0.0, 0.0), first='linear')
        a.frames[-1]['ease'] = 'out'

    # The flight does not stop dead at the far end: he drifts on a little, leaning less, with the
    # streaks thinning behind him, the free hand and the head still working, and going home the
    # streaks and a small lean turn the other way.
    def flight_carry_on(a, side, dx, lean):
        tx = 1 if dx > 0 else -1
        free = 'right' if side == 'l' else 'left'
        a.key_at(1300)['pose'].update({free + 'Wrist': -14}, bodyX=dx * 1.1, bodyY=-1.5, trailX=tx * 0.85,
                                      bodyRotation=lean * 0.8, headTilt=-tx * 2)
        a.key_at(1700)['pose'].update({free + 'Wrist': 8}, bodyX=dx * 1.16, bodyY=0.5, trailX=tx * 0.65,
                                      bodyRotation=lean * 0.6, headTilt=tx * 1.5, tailSwing=tx * 0.3)
        # Home again he drifts back unhurried, no streaks: lines the other way read as a reversal.
        a.via_among(1950, trailX=0, ease='linear')
        a.via_among(2220, trailX=0, bodyRotation=-lean * 0.1, ease='linear')
        # The free hand leaves the hip early and hangs in by the side, so its elbow is not still
        # out at the body's edge while the fist comes home.
        a.via_among(2000, _front_arm(free[0], 3.0, 8.0), ease='inOut')

    fly('MoveLeft', -28, 0, -15, pose(arms(left=(-25, -48, True), right=(26, 0), lh=FIST, rh=OPEN),
                                      headTurn=-0.6, gazeX=-1),
        home=lambda a: fly_home_arc(a, 'l'),
        punch=lambda a: fly_punch(a, 'l'))
    fly_windup(A['MoveLeft'], 'l', -28, -15)
    flight_carry_on(A['MoveLeft'], 'l', -28, -15)
    fly('MoveRight', 28, 0, 15, pose(arms(right=(25, -48, True), left=(-26, 0), rh=FIST, lh=OPEN),
                                     headTurn=0.6, gazeX=1),
        home=lambda a: fly_home_arc(a, 'r'),
        punch=lambda a: fly_punch(a, 'r'))
    fly_windup(A['MoveRight'], 'r', 28, 15)
    flight_carry_on(A['MoveRight'], 'r', 28, 15)
    # Up to the gather the elbow comes in over the belly first and the forearm turns toward the
    # viewer, so the fist rises in front of the belt, not out at the waist. Home, the elbow drops
    # out to the side with the fist still up, clear of the ear, before it comes in and down in front.
    FLIGHT_UP_GATHER = [(150, (-22.0, 10.0, 0.5)), (200, (-32.0, 40.0, TOWARD)), (240, (-28.0, 122.0, 0.65)),
                        (280, FRONT_HIGH)]
    FLIGHT_UP_HOME = [(1940, (62.0, 178.0, 0.2)), (2000, (34.0, 155.0, 0.5)), (2080, (-26.0, 122.0, 0.65)),
                      (2130, FRONT_BELOW), (2230, (-12.0, 20.0, 0.3))]
    # The fist is cocked before the shoulder, the elbow low, and punches straight up past it, the
    # elbow rising under it: the forearm never lies level out at the side.
    fly('MoveUp', 0, -34, 0, pose(arms(left=(-22, 4), right=(31, -62, True), lh=OPEN, rh=FIST),
                                  headNod=-0.4, gazeY=-1), gather=pose(_front_arm('r', *FRONT_HIGH), rightHand=FIST),
        gather_via=lambda a: _front_passes(a, 0, FLIGHT_UP_GATHER, True, False, 0, (0.0, 0.0)),
        punch=[(470, _front_arm('r', *FRONT_TOP))],
        home=lambda a: _front_passes(a, 0, FLIGHT_UP_HOME, True, False, 0, (0.0, 0.0)))
    # Carried on from the last pass at its speed, not stopped there and set off again.
    A['MoveUp'].frames[-1]['ease'] = 'out'

    # -- feelings --

    # Hands clasped at the chest, swaying happily with a little bounce on each sway. The clasp rides
    # the sway a little behind the head, his left hand over the right and higher, so that the two
    # arms are never mirrors.
    a = add(Anim('Pleased'))
    clasp = lambda dx=0.0, dy=0.0: arms(left=(-5 + dx, -16 + dy, True), right=(3.5 + dx, -18 + dy, True),
                                        lh=CUP, rh=CUP)
    a.at(500, pose(clasp()), smile=1, blush=1, lidLeft=1, lidRight=1, headTilt=8, bodyY=-2.5, browLeft=0.5,
         browRight=0.5, tailSwing=0.4)
    a.at(700, clasp(1.0, 1.0), headTilt=1.5, bodyY=-0.5, tailSwing=0)
    a.at(900, clasp(-1.0, -0.5), headTilt=-5, bodyY=-2.5, tailSwing=-0.4)
    a.at(1100, clasp(-1.5, 1.0), headTilt=0.5, bodyY=-0.5, tailSwing=-0.05)
    a.at(1300, clasp(1.0, -0.5), headTilt=6, bodyY=-2.5, tailSwing=0.3)
    a.at(1500, clasp(1.5, 1.0), headTilt=2, bodyY=-0.5, tailSwing=0.1)
    a.at(1700, pose(clasp()), headTilt=0, bodyY=-1.5, blush=0.8, tailSwing=0)
    # Letting go, the hands drop straight down in front, the forearms turned toward the viewer
    # rather than lying flat with the elbows out; the genie's left hand a beat behind.
    a.via(1860, dict(arms(left=(-6, -10, True), right=(4, -13, True)), leftForward=0.35, rightForward=0.45),
          ease='in')
    a.via(2020, dict(arms(left=(-11, 2, True), right=(10, 0, True)), leftForward=0.5, rightForward=0.4),
          ease='linear')
    # The head and the tail swing on past as the hands land, and the genie settles down onto rest.
    a.via(2200, headTilt=-2.5, tailSwing=-0.25, bodyY=0.7, ease='linear')
    a.rest(2350)

    # Slumps: a bow, the shoulders rolled forward and the arms hanging loose, then one slow sigh.
    a = add(Anim('Sad'))
    # The arms hang unevenly: one shoulder sags further than the other. The head hangs only so far
    # that the face still shows: the brows drawn up in the middle and the mouth turned down, wide,
    # have to read at 1x, and a head nodded right over hides them behind the brow line.
    droop = {'leftShoulder': -6, 'rightShoulder': -4, 'leftElbow': 12, 'rightElbow': 8}
    a.at(700, pose(droop), bow=8, worry=1, smile=-1, mouthWidth=0.6, browLeft=-0.15, browRight=-0.15,
         headNod=0.3, headTilt=-6, gazeY=0.8, gazeX=-0.3, lidLeft=0.45, lidRight=0.45, bodyY=4, scale=0.97,
         ears=0, tailSwing=-0.25)
    # The sigh: a slow breath in first, the chest and the shoulders lifting a little and the chin
    # with them, so that the sinking after it reads as a sigh and not just more slump.
    a.at(1100, {'leftShoulder': -3, 'rightShoulder': -2, 'leftElbow': 10, 'rightElbow': 7}, ease='inOut', bow=6.5,
         bodyY=2.6, scale=0.985, headNod=0.2, headTilt=-5, lidLeft=0.4, lidRight=0.4, tailSwing=-0.1)
    a.at(1400, {'leftElbow': 16, 'rightElbow': 11, 'leftShoulder': -7, 'rightShoulder': -5}, bow=10, bodyY=6, scale=0.96, headTilt=-8,
         headNod=0.4, lidLeft=0.55, lidRight=0.55, mouthOpen=0.06, mouthWidth=0.45, tailSwing=-0.4)
    a.at(2100, {'leftElbow': 11, 'rightElbow': 8, 'leftShoulder': -5}, bow=8, bodyY=4, scale=0.97, headNod=0.3,
         lidLeft=0.45, lidRight=0.45, mouthOpen=0, mouthWidth=0.6, tailSwing=-0.25)
    a.rest(2800)

    # A little dip first, then the jump with the hands up beside the face.
    a = add(Anim('Surprised'))
    a.at(100, bodyY=3, scale=0.98, browLeft=0.4, browRight=0.4,
         ears=0.3)
    _front_passes(a, 130, [(round(dt * 0.85), p) for dt, p in EARS_UP], right=True, left=True, lag=30,
                  vary=EARS_VARY)
    a.at(450, pose(arms(left=(-33, -46, True), right=(30, -43, True), lh=OPEN, rh=OPEN)),
         browLeft=1.3, browRight=1.3, mouthOpen=1, mouthWidth=-0.4, bodyY=-9, scale=1.06, ears=1,
         headNod=-0.2)
    a.at(950, bodyY=-7, scale=1.05, mouthOpen=0.8)
    a.at(1350, browLeft=1, browRight=1, mouthOpen=0.6)
    # Both hands come down together in front, the genie's left a beat ahead.
    _front_passes(a, 1520, EARS_DOWN, right=True, left=True, lag=30, vary=EARS_VARY)
    a.rest(2050, ease='out')
    follow_tail(a, [(100, 0.15), (430, -0.4), (950, 0.35), (1350, -0.15), (1600, 0.05), (1780, 0.25)])

    # Its own right brow: the viewer's left.
    a = add(Anim('Uncertain'))
    a.at(600, pose(CHIN_FIST, arms(left=(-16, -3, True), lh=FIST), leftWrist=20), browLeft=1.4,
         browRight=-0.7, smile=-0.3, mouthWidth=-0.4, headTilt=7, gazeX=0.6, gazeY=-0.4, worry=0.3)
    # The weight shifts onto the hip fist, the lips purse and the knuckles rub the chin; a blink.
    a.via(850, bodyRotation=1.5, bodyX=0.7, mouthWidth=-0.7, rightWrist=-30, ease='linear')
    a.via(980, rightWrist=-12, bodyY=-0.8, scale=1.01, ease='linear')
    a.via(1100, rightWrist=-28, ease='linear')
    a.at(1200, headTilt=9, gazeX=-0.4, gazeY=-0.5, rightWrist=-20, headNod=0.08, bodyRotation=0.5, bodyX=0.3)
    a.via(1330, lidLeft=0, lidRight=0, ease='linear')
    a.via(1400, lidLeft=1, lidRight=1, ease='in')
    a.via(1450, lidLeft=1, lidRight=1, bodyY=0.3, scale=1.0, mouthWidth=-0.2, headNod=0, ease='linear')
    a.via(1560, lidLeft=0, lidRight=0, ease='out')
    a.at(1800, headTilt=7, gazeX=0.5, bodyRotation=0, bodyX=0, bodyY=0, mouthWidth=-0.4)
    a.rest(2500)
    follow_tail(a, [(600, -0.2), (850, 0.25), (1100, -0.15), (1450, 0.2), (1800, -0.15)])

    # -- spinning into a cloud --

    def cloud_stir(t0, t1, turns, cloud=None, sparkles=None, ph0=0.0, lids=0.0, knead=1.0):
        """Working the cloud: the hands knead the bank at the waist in turn, one pressing down
        while the other comes over, a little more than half a circle apart, never a mirror. The
        head turns from side to side into three-quarter view a beat ahead of the body, which turns
        with it (narrower in the picture), sways and leans after it: it spins with the bank. The
        eyes stay on the hands."""
        def f(t):
            u = (t - t0) / (t1 - t0)
            ph = ph0 + 2 * math.pi * turns * u
            # He turns once each way with every swirl of the hands, the head a beat ahead of the
            # body and the tail swinging round after it.
            # Not a metronome: the beats stretch and shorten and the sway swells and fades over
            # each swirl, and it comes round the same only once a swirl, so a loop still joins.
            sp = 2 * ph + 0.45 * math.sin(ph + 0.6)
            swell = 1.0 + 0.3 * math.sin(ph - 0.9)
            body, head = swell * math.sin(sp - 0.5), (0.6 + 0.4 * swell) * math.sin(sp)
            sl, sr = 2 * ph, 2 * ph + math.pi + 0.5
            out = pose(cloud_hands(sl, sr, knead, apart=14.0),
                       headTurn=round(0.97 * head, 3), headTilt=-6 * head, headNod=0.12 + 0.04 * math.sin(2 * sp),
                       gazeX=0.6 * math.sin(sp + 0.3), gazeY=0.5,
                       scaleX=0.945 + 0.04 * math.cos(2 * sp - 1.0),
                       bodyRotation=5.5 * body, bodyX=3.2 * body, bow=3.0 + 1.0 * math.sin(2 * sp),
                       tailSwing=-0.75 * math.sin(sp - 1.3), lidLeft=lids, lidRight=lids)
            if cloud:
                out['cloud'] = cloud[0] + (cloud[1] - cloud[0]) * u
            if sparkles:
                out['sparkles'] = sparkles[0] + (sparkles[1] - sparkles[0]) * u
            return out
        return f

    def cloud_begin(a, t, start, cloud=0.15):
        # A little gather down and a look at the hands, the bank starting to rise under them;
        # the hands then come in over the belly to where the kneading starts.
        a.at(t, bodyY=1.2, headNod=0.18, gazeY=0.45, browLeft=0.3, browRight=0.3, smile=0.3, cloud=cloud,
             sparkles=0.2, bow=1.5, ease='out')
        a.at(start[0], pose(start[1]), smile=0.5, bodyY=0)

    a = add(Anim('Process'))
    first = cloud_stir(480, 1000, 0.5, cloud=(0.55, 1.0), sparkles=(0.4, 1.0), lids=0.3)
    cloud_begin(a, 150, (480, first(480)))
    layered(a, 480, 1000, [first])
    layered(a, 1000, 2200, [cloud_stir(1000, 2200, 1.0, cloud=(1.0, 2.0), sparkles=(1.0, 2.0), ph0=math.pi,
                                       lids=0.3)])
    # The bank and the stars at 2 look as at 1: from there they sink away without turning back,
    # slowly enough to be seen going.
    a.at(2200, ease='hold', cloud=1, sparkles=1)

    # Letting it go: the hands lift off the bank and open, the genie comes round to face us and
    # rises a little as the bank sinks away under him.
    a.via(2400, pose(cloud_hands(0.0, math.pi + 0.5, 0.3, lift=24.0, apart=20.0)), headTurn=0.1, headTilt=2,
          gazeX=0, gazeY=-0.2, headNod=-0.05, lidLeft=0, lidRight=0, bow=0, scaleX=1, bodyRotation=0, bodyX=0,
          bodyY=-0.8, smile=0.6, ease='inOut')
    # Down to rest the forearms fold on down over the belly with the elbows in by the sides, not
    # swung out wide on the way.
    _front_passes(a, 2530, [(0, (17.0, 260.0, 0.6)), (100, (12.0, 298.0, 0.45)), (200, (9.0, 336.0, 0.1))],
                  True, True, 30, (2.0, -4.0))
    a.rest(2900, ease='out')
    a.via_among(2330, cloud=0.8, sparkles=0.75, ease='in')
    a.via_among(2460, cloud=0.45, sparkles=0.4, ease='linear')
    a.via_among(2580, cloud=0.12, sparkles=0.1, ease='linear')

    # Working on: the same kneading, slower and a little wider, the head turning the other way
    # first, so that the loop does not look like Process starting again.
    a = add(Anim('Processing', loop_from=1200))
    first = cloud_stir(520, 1200, 0.5, cloud=(0.55, 1.0), sparkles=(0.5, 1.0), ph0=math.pi, lids=0.1, knead=1.15)
    cloud_begin(a, 170, (520, first(520)))
    layered(a, 520, 1200, [first])
    layered(a, 1200, 2400, [cloud_stir(1200, 2400, 1.0, cloud=(1.0, 2.0), sparkles=(1.0, 2.0), lids=0.1,
                                       knead=1.15)])

    # -- reading and writing --

    def look_up_from_scroll(a, t):
        # Looking up, the scroll sinks a little and tips as the attention leaves it, and comes back
        # to where ReadReturn and ReadContinued take it up.
        a.at(t + 450, pose(READ_UP, read_hold(dx=0.5, dy=2.0, tilt=-0.5)), ease='back')
        a.at(t + 680, read_hold(dx=-0.3, dy=1.2, tilt=-1.0), headTilt=3, gazeX=0.4, headTurn=0.08)
        a.at(t + 920, pose(READ_UP, headTilt=0))

    a = add(Anim('Read', returns_to='ReadReturn'))
    t = fetch_scroll(a, 0)
    a.at(t, pose(READING))
    t = layered(a, t, *read_layers(t, 2, READING, blink_at=700, live=True))
    look_up_from_scroll(a, t)

    a = add(Anim('ReadContinued', returns_to='ReadReturn'))
    a.at(0, pose(READ_UP, headTilt=0))
    # The scroll comes up a little to meet the eyes as the head goes down to it.
    a.via(200, read_hold(dx=0.6, dy=-1.5, tilt=0.8), ease='inOut')
    a.at(400, pose(READING))
    t = layered(a, 400, *read_layers(400, 2, READING, page_at=560, blink_at=1000, live=True))
    look_up_from_scroll(a, t)

    a = add(Anim('ReadReturn'))
    a.at(0, pose(READ_UP, headTilt=0))
    stow_scroll(a, 0, close=True)
    # Rolling it up is one movement: the hands carry on through the half-rolled scroll instead of
    # stopping there.
    a.key_at(200)['ease'] = 'in'
    a.key_at(400)['ease'] = 'out'

    a = add(Anim('Reading', loop_from=920, returns_to='ReadReturn'))
    t = settle_loop(a, fetch_scroll(a, 0), READING)
    close_loop(a, layered(a, t, *read_layers(t, 3, READING, page_at=1250, blink_at=600, live=True)), READING)

    # To write, the quill comes first: his left hand (the viewer's right) finds it at the sash with a
    # twinkle and shows it off before the chest; only then does the other hand fetch the scroll,
    # which opens low, onto the quill hand, a desk at the waist.
    def quill_then_scroll(a, t0):
        a.at(t0 + 120, pose(bent('r', 10.0, -18.0, 0.0), EASY_L), headNod=0.26, gazeY=0.8, gazeX=0.45,
             headTurn=0.08)
        a.at(t0 + 300, pose(SASH_R, rightHand=FIST), headNod=0.34, gazeY=0.9, gazeX=0.45, quill=0, scroll=0)
        a.via(t0 + 330, quill=1, ease='inOut')
        a.via(t0 + 390, sparkles=POP * 0.8, ease='inOut')
        a.via(t0 + 470, sparkles=0, ease='out')
        # Held up and turned to the light, pleased with it.
        a.at(t0 + 560, pose(scroll_hold_arm('r', 9.0, -15.0, 0.5)), rightWrist=-10, headNod=0.05, gazeY=0.2,
             gazeX=0.35, headTurn=0.1, headTilt=3, browLeft=0.4, browRight=0.4, smile=0.45, quill=1)
        a.at(t0 + 720, pose(scroll_hold_arm('r', 10.0, -16.5, 0.5)), ease='out', rightWrist=12, gazeY=0.1, headTilt=4)
        # The eyes go to the other hip first; the quill drops a little to wait.
        a.at(t0 + 860, pose(scroll_hold_arm('r', 10.0, -11.0, 0.4), SASH_L, leftHand=FIST), rightWrist=0,
             headNod=0.34, gazeY=0.9, gazeX=-0.4, headTurn=-0.06, headTilt=0, browLeft=0.1, browRight=0.1,
             smile=0.3)
        a.via(t0 + 890, scroll=0.1, ease='inOut')
        a.via(t0 + 950, sparkles=POP, ease='inOut')
        a.via(t0 + 1020, sparkles=0)
        # The roll comes up to the quill hand, which takes its free end; it opens over several
        # frames as the scroll hand draws away to its own side.
        a.at(t0 + 1030, pose(scroll_hold_arm('l', 1.5, -8.0, 0.5), scroll_hold_arm('r', 7.0, -8.5, 0.5)),
             scroll=0.1, gazeX=0.15, headNod=0.32, gazeY=0.88, headTurn=0.02)
        a.at(t0 + 1160, pose(scroll_hold_arm('l', -15.0, -4.0, 0.5), scroll_hold_arm('r', 9.0, -7.0, 0.5)),
             ease='linear', scroll=0.55, gazeX=0.1, headNod=0.3, gazeY=0.85, headTurn=0)
        return t0 + 1260

    # Between lines the quill goes back over the words just written, on the page.
    TOUCH_UP = [(200, 9.0, -4.5), (330, 1.5, -3.5), (420, 1.0, -0.5), (520, 4.0, -3.0), (610, 4.5, 0.0),
                (780, 10.0, -3.5)]

    a = add(Anim('Write', returns_to='WriteReturn'))
    t = quill_then_scroll(a, 0)
    a.at(t, pose(WRITING))
    t = layered(a, t, *write_layers(t, 2, WRITING, blink_at=900))
    a.at(t + 450, pose(WRITE_UP), ease='back', leftForward=0, rightForward=0)
    a.at(t + 680, headTilt=-3, gazeX=-0.4)
    a.at(t + 920, pose(WRITE_UP, headTilt=0))

    a = add(Anim('WriteContinued', returns_to='WriteReturn'))
    a.at(0, pose(WRITE_UP, headTilt=0))
    a.at(400, pose(WRITING))
    t = layered(a, 400, *write_layers(400, 2, WRITING, dip_after=0, blink_at=1800))
    a.at(t + 450, pose(WRITE_UP), ease='back')
    a.at(t + 680, headTilt=-3, gazeX=-0.4)
    a.at(t + 920, pose(WRITE_UP, headTilt=0))

    a = add(Anim('WriteReturn'))
    a.at(0, pose(WRITE_UP, headTilt=0))
    t = stow_quill(a, 0)
    # Going into the sash the quill turns to point down along the hip, not out past it.
    for k, wrist in ((380, QUILL_DOWN_WRIST * 0.6), (480, QUILL_DOWN_WRIST)):
        a.key_at(k)['pose']['rightWrist'] = wrist
    stow_scroll(a, t)

    a = add(Anim('Writing', loop_from=920, returns_to='WriteReturn'))
    t = settle_loop(a, quill_then_scroll(a, 0), WRITING)
    close_loop(a, layered(a, t, *write_layers(t, 2, WRITING, dip_after=0, blink_at=500, touch_up=TOUCH_UP)),
               WRITING)

    a = add(Anim('RestPose'))
    a.at(450, bodyY=-1.5, scale=1.012, smile=0.2)
    a.rest(1000)

    # -- searching --

    def sweep(a, t0):
        # Head turned fully and a lean held at each side, a little drift so the hold lives. The
        # player takes the head a little early and the arms a little late; keyed that much ahead,
        # the fists stay under the barrels all the way round.
        ahead = 100
        stops = [(0, binoculars(), 0), (600, binoculars(-1, -9), 0), (1200, binoculars(-1, -9.5), -0.3),
                 (2000, binoculars(1, 9), 0), (2600, binoculars(1, 9.5), 0.3), (3100, binoculars(), 0)]
        held = [(t0 + t, dict({c: v for c, v in p.items() if c not in ARM_CHANNELS}, gazeX=g)) for t, p, g in stops]
        hands = [(t0 + max(0, t - ahead) if 0 < t < 3100 else t0 + t,
                  {c: v for c, v in p.items() if c in ARM_CHANNELS}) for t, p, g in stops]
        layered(a, t0, t0 + 3100, [held, hands, peering(t0)])
        return t0 + 3100

    def peering(t0):
        # At each side he leans in to peer and a fist twists the focus; on the first side something
        # makes him start back, brows up; on the way over and at the other side the tail swings
        # after the turn and the head cocks, so that no hold stands still.
        grip = BINOCULARS['rightWrist']
        return track((t0, {}),
                     (t0 + 350, dict(tailSwing=-0.15, bodyY=-0.6)),
                     (t0 + 700, dict(tailSwing=0.3, bow=1.5, bodyY=0.4, browLeft=-0.1, browRight=-0.1)),
                     (t0 + 820, dict(rightWrist=grip + 12, bow=3.0, bodyY=0.8)),
                     (t0 + 940, dict(rightWrist=grip - 8, tailSwing=0.15)),
                     (t0 + 1010, dict(rightWrist=grip + 4, browLeft=-0.2, browRight=-0.2)),
                     (t0 + 1100, dict(bow=-1.0, bodyY=-1.6, browLeft=0.7, browRight=0.7, rightWrist=grip,
                                      tailSwing=-0.2), 'out'),
                     (t0 + 1300, dict(bow=0.5, bodyY=-0.4, browLeft=0.35, browRight=0.35)),
                     (t0 + 1650, dict(tailSwing=-0.35, bodyY=-1.0, headTilt=-2.0)),
                     (t0 + 2100, dict(tailSwing=0.2, bow=2.0, bodyY=0.5, headTilt=3.0, browLeft=0.0,
                                      browRight=-0.15, leftWrist=grip - 10)),
                     (t0 + 2250, dict(leftWrist=grip + 8, bow=2.8)),
                     (t0 + 2400, dict(leftWrist=grip - 4, headTilt=4.5, bodyY=0.8, tailSwing=-0.1)),
                     (t0 + 2550, dict(leftWrist=grip, bow=1.2, headTilt=2.0, browLeft=0.3, browRight=0.2)),
                     (t0 + 2850, dict(tailSwing=-0.2, bow=0.3, bodyY=-0.5, headTilt=0.0)),
                     (t0 + 3100, dict(tailSwing=0.0, bow=0.0, bodyY=0.0, browLeft=0.0, browRight=0.0)),
                     start=dict(REST, rightWrist=grip, leftWrist=grip))

    # The binoculars come and go in one fist held up before the chest, the forearm turned toward
    # the viewer and the elbow down; the other arm hangs meanwhile.
    POP_AT = 0.4

    def fetch_hand(amount):
        rise = amount * amount * (3 - 2 * amount)
        # The forearm turned toward the viewer is drawn long and the fist lands below the aim: aimed
        # this much higher it is under the binoculars when they show.
        return scroll_hold_arm('r', BINOCULAR_GRIP_X, BINOCULAR_GRIP_Y + 26 * (1 - rise) - BINOCULARS_FIST_LIFT, 0.7)

    BINOCULARS_FIST_LIFT = 10.0

    def bring_up(a, t0):
        # The eyes drop to the chest first; one fist comes up before it and the binoculars pop into
        # it with a twinkle; the other meets them as they rise, the elbows coming in under the hands.
        a.at(t0 + 120, pose(EASY_L, bent('r', 13.0, -10.0, 0.0)), gazeY=0.5, headNod=0.12)
        # Turned toward the viewer early, so that it comes up end-on rather than across the chest.
        a.via(t0 + 200, rightForward=0.65, ease='inOut')
        a.at(t0 + 330, pose(fetch_hand(POP_AT), bent('l', 14.0, -6.0, 0.0), rightHand=FIST, rightWrist=-30),
             binoculars=0, gazeY=0.45, headNod=0.1)
        a.via(t0 + 360, binoculars=POP_AT, ease='inOut')
        a.via(t0 + 420, sparkles=POP, ease='inOut')
        # The other forearm comes up to them end-on, not across the chest.
        a.via(t0 + 470, leftForward=0.65, ease='inOut')
        a.via(t0 + 510, sparkles=0)
        a.at(t0 + 560, pose(grip(0.55)), ease='inOut', gazeY=0, headNod=0, rightForward=0, leftForward=0.35)
        a.at(t0 + 720, pose(BINOCULARS), ease='out', leftForward=0)
        return t0 + 720

    def grip(amount, elbows_in=True):
        # The fists under the binoculars wherever they are on their way up from the chest.
        rise = amount * amount * (3 - 2 * amount)  # the renderer's easing of the rise
        y = BINOCULAR_GRIP_Y + 26 * (1 - rise)
        return pose(search_hold('l', -BINOCULAR_GRIP_X, y, elbows_in), search_hold('r', BINOCULAR_GRIP_X, y, elbows_in),
                    leftHand=FIST, rightHand=FIST, leftWrist=-40, rightWrist=-40, binoculars=amount, headTurn=0,
                    bodyRotation=0, scaleX=1)

    a = add(Anim('Search'))
    t = sweep(a, bring_up(a, 0))
    a.at(t + 250, pose(grip(0.55)), ease='in')
    # Down to the chest in the one fist, the other letting go; gone there with a twinkle.
    a.at(t + 450, pose(fetch_hand(POP_AT), EASY_L, leftHand=OPEN, leftWrist=0, rightWrist=-30),
         binoculars=POP_AT, gazeY=0.4, headNod=0.1)
    a.via_among(t + 340, dict(leftForward=0.65))
    a.via(t + 480, binoculars=0, ease='inOut')
    a.via(t + 540, sparkles=POP, ease='inOut')
    a.at(t + 660, pose(bent('r', 14.0, -12.0, 0.1)), rightWrist=-5, binoculars=0, gazeY=0.15, headNod=0.05)
    a.rest(t + 900)

    a = add(Anim('Searching', loop_from=720))
    close_loop(a, sweep(a, settle_loop(a, bring_up(a, 0), BINOCULARS)), BINOCULARS)

    # -- listening --

    # Leans in a little and perks up rather than bending over: the chest lifts, the ears spring out,
    # the head tips toward the cupped hand and the eyes go wide and bright with a small smile, ready
    # to hear. (DontRecognize is the one bent right over, squinting.)
    LISTEN_DROP = [(0, (62.0, 210.0, 0.25)), (90, (34.0, 196.0, 0.55)), (180, (14.0, 176.0, 0.8)),
                   (270, (6.0, 146.0, 0.9)), (360, (2.0, 106.0, 0.95)), (450, (1.0, 66.0, 0.8)),
                   (540, (0.0, 30.0, 0.4)), (620, (0.0, 8.0, 0.1))]
    a = add(Anim('StartListening'))
    perk = lambda **h: pose(arms(right=cup_behind_ear(**h)), rightWrist=CUP_WRIST, **h)
    front_rise(a, 180)
    a.at(500, pose(perk(headTilt=7, headTurn=-0.1, bow=4), rightHand=CUP), ears=1, gazeX=0.35, gazeY=-0.35,
         browLeft=0.7, browRight=0.95, smile=0.5, bodyRotation=3, bodyX=1.0, bodyY=-1.6, scale=1.015)
    # Settling in on a breath, the tail swinging after; the ears give a second little perk.
    a.at(1000, perk(headTilt=9, headTurn=-0.12, bow=5.5), ears=0.85, bodyY=-2.2, scale=1.022, bodyRotation=4,
         bodyX=1.4, tailSwing=-0.25, browLeft=0.55, browRight=0.8, gazeX=0.45)
    a.at(1500, perk(headTilt=7.5, headTurn=-0.08, bow=4), ears=1, bodyY=-1.4, scale=1.012, bodyRotation=3,
         bodyX=1.0, tailSwing=0.15, smile=0.6, gazeY=-0.25)
    # Down unhurried from the ear: the elbow drops in by the side with the hand still up, the
    # forearm turns toward the viewer as the hand passes the shoulder, and it comes down by the hip
    # on its own side. The head comes away from the hand first.
    _front_passes(a, 1600, LISTEN_DROP, True, False, 0, (0.0, 0.0))
    a.via_among(1700, headTilt=4, headTurn=-0.04, ears=0.75, gazeX=0.15, gazeY=-0.1, bodyRotation=2, ease='inOut')
    a.rest(2320, ease='out')

    # Done listening: the hands come up close in front, past the chin, and settle over the ears;
    # the eyes close contentedly and the head gives a small nod, as if that was quite enough. They
    # come off the ears to the cheeks and down in front again, not out at the sides.
    a = add(Anim('StopListening'))
    over_ears = lambda dx=0.0: arms(left=(-22 - dx, -40, True), right=(22 + dx, -40, True))
    _front_passes(a, 90, STOP_EARS_UP, right=True, left=True, lag=30, vary=EARS_VARY)
    a.at(600, pose(over_ears(), leftHand=OPEN, rightHand=OPEN), ease='out',
         lidLeft=1, lidRight=1, smile=0.35, headNod=0.18, browLeft=-0.1, browRight=-0.1, ears=0.3)
    # The head leads: a small nod and the lids starting to close before the hands set off, the
    # smile and the ears only once the hands are at the cheeks.
    a.via_among(60, headNod=0, smile=0, ears=0, browLeft=0, browRight=0, lidLeft=0, lidRight=0, ease='linear')
    a.via_among(220, headNod=0.1, lidLeft=0.25, lidRight=0.25, ease='inOut')
    a.via_among(275, smile=0, ears=0, browLeft=0, browRight=0, ease='linear')
    a.via_among(440, lidLeft=0.5, lidRight=0.5, ease='linear')
    for i, (tilt, nod) in enumerate(((-4, 0.1), (3, 0.22), (-3, 0.12), (2, 0.2))):
        a.at(650 + i * 240, headTilt=tilt, headTurn=tilt * 0.03, headNod=nod, bodyY=-0.6 * (i % 2))
    a.at(1700, headTilt=0, headTurn=0, headNod=0.1, bodyY=0)
    a.at(1850, pose(over_ears(1.5)), lidLeft=0.5, lidRight=0.5, smile=0.45, ears=0)
    _front_passes(a, 1950, STOP_EARS_DOWN, right=True, left=True, lag=30, vary=EARS_VARY)
    a.via_among(2280, lidLeft=0.2, lidRight=0.2, headNod=0.03, ease='linear')
    a.rest(2700, ease='out')

    # -- ideas and thoughts --

    a = add(Anim('Suggest'))
    front_rise(a, 80, step=80)
    a.at(400, pose(arms(right=(28, -56, True), rh=POINT)), browLeft=1, browRight=1, mouthOpen=0.3, smile=0.8,
         gazeY=-0.6, gazeX=0.3, headNod=-0.2)
    # The idea lifts him: up on the pop, a glance from the bulb to the viewer and back, the tail
    # flicking after each.
    a.at(600, ease='back', lightbulb=1, sparkles=0.8, bodyY=-3, scale=1.02, tailSwing=-0.3)
    a.at(1000, lightbulb=1.05, sparkles=1.2, mouthOpen=0.5, teeth=0.8, bodyY=-2, scale=1.015, tailSwing=0.2,
         gazeY=0, gazeX=-0.1, headNod=0, headTilt=4)
    a.at(1500, lightbulb=0.97, sparkles=1.6, bodyY=-2.6, scale=1.01, tailSwing=-0.1, gazeY=-0.6, gazeX=0.3,
         headNod=-0.2, headTilt=0)
    a.at(1900, lightbulb=1, sparkles=1.9, mouthOpen=0.2, bodyY=-1.5, scale=1.0, tailSwing=0)
    # The finger opens before the hand comes down, so it does not point at anything on the way.
    a.via(1980, rightHand=OPEN, ease='inOut')
    front_drop(a, 2150, step=70)
    a.at(2400, pose(REST, lightbulb=0, sparkles=0))

    def pondering(a, t0, t1, looks, rubs, blink_at, more=()):
        """Holding the thinking pose: the eyes and the head wander through looks, the knuckles rub
        the chin now and then, the chest rises and falls and the weight shifts with the tail
        swinging after it; everything is back on THINK at t1."""
        face = ('gazeX', 'gazeY', 'headTilt', 'headNod', 'browLeft', 'browRight')
        start = {c: THINK.get(c, REST[c]) for c in face}
        n = len(looks) + 1
        faces = track((t0, start), *[(t0 + (t1 - t0) * (i + 1) // n, look) for i, look in enumerate(looks)],
                      (t1, start))
        b = t0 + blink_at
        lids = track((t0, dict(lidLeft=0, lidRight=0)), (b, {}), (b + 80, dict(lidLeft=1, lidRight=1), 'in'),
                     (b + 140, {}), (b + 260, dict(lidLeft=0, lidRight=0), 'out'), (t1, {}))
        span = t1 - t0
        bodies = track((t0, dict(bodyY=0, scale=1, bodyRotation=0, bodyX=0)),
                       (t0 + span * 35 // 100, dict(bodyY=-0.9, scale=1.012, bodyRotation=-1.5, bodyX=-0.6)),
                       (t0 + span * 75 // 100, dict(bodyY=0.2, scale=1.0, bodyRotation=-0.4, bodyX=0.3)),
                       (t1, dict(bodyY=0, scale=1, bodyRotation=0, bodyX=0)))
        tails = track((t0, dict(tailSwing=0)), (t0 + span * 40 // 100, dict(tailSwing=0.3)),
                      (t0 + span * 80 // 100, dict(tailSwing=-0.2)), (t1, dict(tailSwing=0)))
        wrist = [(t0, dict(rightWrist=THINK['rightWrist']))]
        for start_rub, count in rubs:
            for k in range(count):
                wrist.append((t0 + start_rub + k * 180 + 90, dict(rightWrist=THINK['rightWrist'] + (10 if k % 2 else -10))))
            wrist.append((t0 + start_rub + count * 180 + 90, dict(rightWrist=THINK['rightWrist'])))
        wrist.append((t1, dict(rightWrist=THINK['rightWrist'])))
        layered(a, t0, t1, [faces, lids, bodies, tails, wrist] + list(more))

    a = add(Anim('Think'))
    a.at(700, pose(THINK))
    pondering(a, 700, 2700, [dict(gazeX=-0.2, headTilt=-8, browRight=0.3), dict(gazeX=-0.75, gazeY=-0.85, headTilt=-5),
                             dict(gazeX=-0.45, gazeY=-1.0, headTilt=-7, browRight=0.1)],
              rubs=[(450, 4)], blink_at=1150)
    a.rest(3300)

    # A finger taps the chin, slowly, as the thought goes round; the eyes drift from one side to
    # the other under raised brows instead of looking up.
    a = add(Anim('Thinking', loop_from=700))
    a.at(700, pose(THINK, rightHand=POINT))
    el = THINK['rightElbow']
    taps = track((700, dict(rightElbow=el)), *[p for k in range(4) for p in
                                               ((1000 + k * 520, dict(rightElbow=el + 7)),
                                                (1180 + k * 520, dict(rightElbow=el)))],
                 (3000, dict(rightElbow=el)))
    pondering(a, 700, 3000, [dict(gazeX=-0.9, gazeY=-0.5, headTilt=-7, browRight=0.5),
                             dict(gazeX=0.3, gazeY=-0.6, headTilt=-4, browRight=0.4),
                             dict(gazeX=-0.5, gazeY=-0.4, headTilt=-8, browRight=0.2)],
              rubs=[], blink_at=1400, more=[taps])

    # Down from the wave the elbow drops in to the side first with the hand still up by the
    # shoulder, the forearm turning toward the viewer as the hand passes the shoulder's height, so
    # it comes down by the hip on its own side: not across the chest, not level out at the side.
    WAVE_DROP = [(1940, (50.0, 190.0, 0.3)), (2010, (22.0, 172.0, 0.7)), (2080, (8.0, 142.0, 0.9)),
                 (2150, (3.0, 104.0, 0.95)), (2220, (1.0, 64.0, 0.8)), (2290, (0.0, 28.0, 0.4)),
                 (2370, (0.0, 6.0, 0.1))]

    def wave_free_hand(i, back, k=1.0):
        # Out as the body turns away from it, in as it turns back, by less each time, the hand
        # swinging a beat behind the elbow; k of the way there from the other end: short of it at
        # the wave's beat, the end reached a beat after.
        out = (16.0, 13.0, 10.0)[i], 21.0 - i, (-10, -8, -6)[i]
        home = (1.0, 2.0, 1.5)[i], 7.0, (9, 7, 5)[i]
        frm, to = (out, home) if back else (home, out)
        s, e, w = (f + (t - f) * k for f, t in zip(frm, to))
        return dict(leftShoulder=round(s, 2), leftElbow=round(e, 2), leftWrist=round(w, 2))

    def wave_arm(upper, fore):
        return _front_arm('r', upper, fore)

    a = add(Anim('Wave'))
    front_rise(a, 90)
    # The free arm lifts a touch as the other goes up, and sways with the body after.
    a.at(400, pose(wave_arm(70, 172), rightHand=OPEN, leftShoulder=5, leftElbow=13, leftWrist=6), ease='back',
         smile=0.9, teeth=0.8, mouthOpen=0.3, browLeft=0.5, browRight=0.5, headTilt=4, bodyRotation=-1)
    # The wave is in the elbow: the upper arm stays up and out, giving a little against the
    # forearm, which rocks from the elbow; the hand flaps on past each end a beat behind it. Coming
    # in, the forearm stops short of upright and the head tips away, so the hand stays clear of the
    # ear. The body leans against each beat and the head bobs into it; the free arm swings out and
    # back with the body, lingering at each end so that it comes a beat after the wave.
    for i in range(3):
        t = 600 + i * 400
        a.at(t, wave_arm(72 - i, 146 + 2 * i), rightWrist=5, headTilt=9 - i, headNod=0.24, bodyRotation=-3.5 + 0.5 * i,
             bodyX=-1.0, **wave_free_hand(i, 0, 0.8))
        a.via(t + 90, rightWrist=18 - 2 * i, ease='out', **wave_free_hand(i, 0))
        a.at(t + 200, wave_arm(70 + i, 186 - 2 * i), rightWrist=-5, headTilt=-1, headNod=-0.08,
             bodyRotation=1.0 - 0.3 * i, bodyX=0.6, **wave_free_hand(i, 1, 0.8))
        a.via(t + 290, rightWrist=-12 + 2 * i, ease='out', **wave_free_hand(i, 1))
    # A last little flip of the hand as the head comes upright, and straight on down.
    a.at(1800, wave_arm(68, 178), rightWrist=10, headTilt=4, headNod=0.05, bodyRotation=-0.8, bodyX=-0.3,
         leftShoulder=3, leftElbow=9, leftWrist=3)
    a.via(1870, rightWrist=-4, headTilt=2, ease='out')
    _front_passes(a, 0, WAVE_DROP, True, False, 0, (0.0, 0.0))
    # Still grinning as the hand comes down: the smile goes once it is by the hip.
    a.frames[-1]['pose'].update(smile=0.9, teeth=0.8, mouthOpen=0.3, browLeft=0.45, browRight=0.45)
    a.rest(2520)

    return A


# A hand going up to beside the head, or coming down from there, passes close in front of the
# body: the elbow comes in before the belly and the forearm turns up over it, the hand never
# further out than the hip, and only then does the elbow lift out. Blending straight to a raised
# key from a hanging arm swings the forearm out level at the side instead, or the whole arm.
def _front_arm(side, upper, fore, forward=None):
    """One arm by where its bones point (degrees from hanging, outward positive)."""
    return bent(side, upper, fore, None if forward is None else round(forward, 3))


# The forearm just below and just above level over the belly, the hand at the hip (it turns over
# between the two in one frame); upright before the shoulder with the elbow low and in; upright at
# the shoulder with the elbow out; hanging, bent a little outward (from a pose held out, the last
# pass before rest).
FRONT_LOW, FRONT_BELOW, FRONT_ABOVE = (-15.0, 25.0, 0.0), (-32.0, 58.0, TOWARD), (-26.0, 122.0, TOWARD_ABOVE)
FRONT_HIGH, FRONT_TOP = (-20.0, 150.0, 0.0), (25.0, 172.0, 0.0)
FRONT_TURN = 40
# On the way home: the forearm turned down over the belly, the elbow well in and the hand just
# in front of the hip (soon after FRONT_ABOVE, so that it hardly shows level out at the side; the
# turn is the longest stretch of the way and sooner than this it jumps);
# then the arm hanging straight, a touch in, the last pass before rest. Straight, the elbow has no
# side to cross over to on the way to rest.
RETURN_ABOVE, RETURN_BELOW, RETURN_HANG = (-40.0, 125.0, TOWARD_ABOVE), (-45.0, 30.0, 0.0), (-4.0, -4.0, 0.0)
RETURN_TURN = 60


def _front_passes(a, t, passes, right, left, lag, vary, first='in'):
    """passes: (ms after t, (upper, fore)) for the genie's left arm (the viewer's right); the other
    follows lag ms behind, a little different. Every breakdown names each arm that is on its way
    between its own first and last pass, so that none is filled in the other way round."""
    arms_at = []
    if right:
        arms_at.append(('r', [(t + dt, p) for dt, p in passes]))
    if left:
        arms_at.append(('l', [(t + dt + (lag if right else 0), (p[0] + vary[0], p[1] + vary[1], p[2]))
                              for dt, p in passes]))
    times = sorted({when for _, ps in arms_at for when, _ in ps})
    for i, when in enumerate(times):
        values = {}
        for side, ps in arms_at:
            if not ps[0][0] <= when <= ps[-1][0]:
                continue
            j = max(k for k, (w, _) in enumerate(ps) if w <= when)
            (w0, p0), (w1, p1) = ps[j], ps[min(j + 1, len(ps) - 1)]
            k = 0.0 if w1 == w0 else (when - w0) / (w1 - w0)
            values.update(_front_arm(side, *(p0[i] + (p1[i] - p0[i]) * k for i in range(3))))
        a.via(when, values, ease=first if i == 0 else 'linear')


def front_rise(a, t, right=True, left=False, step=60, lag=60, vary=(3.0, -4.0), to_top=True, first='in'):
    """Breakdowns for hands on their way up in front from hanging, the genie's left (the viewer's
    right) first, the elbow leading out from step ms after t; the raised key comes after, at least
    2 * step + 100 ms on. Without to_top the hand goes on up before the shoulder with the elbow
    low, for a key at the chin."""
    passes = [(step, FRONT_BELOW), (step + FRONT_TURN, FRONT_ABOVE),
              (2 * step + FRONT_TURN, FRONT_TOP if to_top else FRONT_HIGH)]
    _front_passes(a, t, passes, right, left, lag, vary, first)


def front_drop(a, t, right=True, left=False, step=70, lag=70, vary=(3.0, -4.0)):
    """The same way down, from the raised key 150 ms or more before t: the elbow drops in first,
    the hand trailing it, gathering speed, and the forearm turns down over the belly; the key at
    rest comes after, 200 ms or more on."""
    passes = [(0, FRONT_ABOVE), (FRONT_TURN, FRONT_BELOW)]
    _front_passes(a, t, passes, right, left, lag, vary)


# Both hands up to the ears and down again close in front, together but not as mirrors: the
# elbow in before the belly while the forearm turns over toward the viewer, then out and up.
EARS_UP = [(50, (-14.0, 28.0, 0.3)), (110, (-24.0, 75.0, 0.85)), (160, (-18.0, 118.0, 0.65)),
           (240, (18.0, 168.0, 0.2))]
# Down the same way: the elbow drops in first with the hand by the cheek.
EARS_DOWN = [(0, (40.0, 175.0, 0.15)), (90, (-12.0, 128.0, 0.6)), (140, (-22.0, 75.0, 0.85)),
             (220, (-10.0, 12.0, 0.25))]
EARS_VARY = (3.0, -5.0)
# StopListening's own way: up before the belly and the chest, the forearms turned in and toward
# the viewer with the elbows low by the sides, the hands never out past the body's outline; only
# from before the shoulders do the elbows swing out and the hands go over the ears. The forearm
# folds right over on the way (the hand in front of the shoulder), so every pass there stays
# close to folded: between two far apart the arm would straighten and fling the hand out.
STOP_EARS_UP = [(50, (4.0, -40.0, 0.4)), (110, (6.0, -95.0, 0.9)), (170, (8.0, -150.0, 0.85)),
                (240, (24.0, -158.0, 0.6)), (300, (56.0, -146.0, 0.35))]
# Down the same way back: the elbows drop in first with the hands before the shoulders, then
# the hands sink before the chest and the belly.
# (Forearm angles past 180 here, not below -180: the passes between are filled in by number.)
STOP_EARS_DOWN = [(0, (62.0, 220.0, 0.2)), (80, (28.0, 204.0, 0.55)), (140, (12.0, 200.0, 0.8)),
                  (210, (8.0, 232.0, 0.88)), (280, (6.0, 270.0, 0.9)), (350, (6.0, 308.0, 0.6)),
                  (430, (9.0, 336.0, 0.15))]


def catalogue(root):
    """The 76 names and descriptions, in catalogue order, from src/core/sequence/catalogue.cpp."""
    import re
    with open(os.path.join(root, 'src', 'core', 'sequence', 'catalogue.cpp'), encoding='utf-8') as f:
        rows = re.findall(r'\{u"([^"]+)", u"([^"]*)"\}', f.read())
    if len(rows) != 76:
        raise SystemExit('expected 76 catalogue rows, found %d' % len(rows))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument('-o', '--output', default=os.path.join(here, '..', 'data', 'Genie.acs'))
    parser.add_argument('--print-rig', action='store_true', help='print the rig as JSON and stop')
    args = parser.parse_args()
    if args.print_rig:
        print(json.dumps(RIG))
        return 0
    rows = catalogue(os.path.join(here, '..'))
    built = build()
    for a in built.values():
        overlap_head_first(a)
    anims = {}
    for name, _ in rows:
        if name not in built:
            # Not made yet: a plain nod keeps the file complete.
            a = Anim(name)
            a.at(450, headNod=0.4, bodyY=-3)
            a.rest(1000)
            built[name] = a
        anims[name] = built[name]
    extra = sorted(set(built) - set(anims))
    if extra:
        raise SystemExit('not in the catalogue: ' + ', '.join(extra))
    doc = {
        'format': 'lampa-character',
        'version': 1,
        'name': 'Genie',
        'frame': {'width': FRAME_WIDTH, 'height': FRAME_HEIGHT},
        'rig': RIG,
        'animations': [a.to_json() for a in anims.values()],
    }
    with open(args.output, 'w', encoding='utf-8') as f:
        json.dump(doc, f, indent=1)
        f.write('\n')
    print('wrote %d animations to %s' % (len(anims), os.path.normpath(args.output)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
