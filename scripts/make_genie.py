#!/usr/bin/env python3
"""Writes data/Genie.acs: the genie's 76 animations as keyframes of pose values.

Run by developers after changing an animation (the build only copies the result):

    python3 scripts/make_genie.py            # writes data/Genie.acs
    python3 scripts/make_genie.py -o x.acs   # somewhere else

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
SHOULDER_X = 19.0
SHOULDER_Y = -26.0
UPPER_ARM = 17.0
FOREARM = 15.0
REST_SHOULDER = 12.0      # the arm channels count from a relaxed hang, not from straight down
REST_ELBOW = 28.0
HEAD = (0.0, -47.0)       # head centre at rest
CHIN = (0.0, -30.0)
EAR_X = 14.0
EYE_Y = -48.0

FRAME = 240               # the stage window, square

OPEN, FIST, POINT, THUMB, CUP = 0, 1, 2, 3, 4


def arm_to(side, x, y, elbow_out=True):
    """Shoulder and elbow angles that put the wrist of one arm at (x, y).

    side is 'l' (the viewer's left arm) or 'r'. The elbow goes outward, away from the body,
    unless elbow_out is False. Targets out of reach are pulled in along the same line.
    """
    m = -1.0 if side == 'l' else 1.0
    sx, sy = m * SHOULDER_X, SHOULDER_Y
    dx, dy = x - sx, y - sy
    d = math.hypot(dx, dy)
    d = min(max(d, abs(UPPER_ARM - FOREARM) + 0.5), UPPER_ARM + FOREARM - 0.05)
    # Arm angles: 0 hangs down, positive swings outward (towards m * x).
    target = math.degrees(math.atan2(m * dx, dy))
    cos_a = (UPPER_ARM ** 2 + d ** 2 - FOREARM ** 2) / (2 * UPPER_ARM * d)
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
        score = outward if elbow_out else -outward
        if best is None or score > best[0]:
            best = (score, upper, elbow)
    _, upper, elbow = best
    prefix = 'left' if side == 'l' else 'right'
    return {prefix + 'Shoulder': round(upper - REST_SHOULDER, 1),
            prefix + 'Elbow': round(elbow - REST_ELBOW, 1)}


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


def pose(*parts, **values):
    out = {}
    for p in parts:
        out.update(p)
    out.update(values)
    return out


REST_ARMS = {'leftShoulder': 0, 'leftElbow': 0, 'rightShoulder': 0, 'rightElbow': 0,
             'leftHand': OPEN, 'rightHand': OPEN}
REST_FACE = {'headTilt': 0, 'headTurn': 0, 'headNod': 0, 'gazeX': 0, 'gazeY': 0,
             'lidLeft': 0, 'lidRight': 0, 'browLeft': 0, 'browRight': 0, 'mouthOpen': 0,
             'mouthWidth': 0, 'smile': 0, 'teeth': 0, 'worry': 0, 'blush': 0, 'ears': 0}
REST_BODY = {'bodyX': 0, 'bodyY': 0, 'bodyRotation': 0, 'scale': 1, 'scaleX': 1, 'opacity': 1,
             'bow': 0, 'tailSwing': 0, 'trailX': 0, 'trailY': 0}
REST_PROPS = {'scroll': 0, 'quill': 0, 'binoculars': 0, 'lightbulb': 0, 'cloud': 0,
              'smoke': 0, 'sparkles': 0, 'sleep': 0}
REST = pose(REST_ARMS, REST_FACE, REST_BODY, REST_PROPS)


class Anim:
    """One animation under construction: keyframes in time order, values carry over."""

    def __init__(self, name, loop_from=None, hides=False, returns_to=None):
        self.name = name
        self.frames = []
        self.loop_from = loop_from
        self.hides = hides
        self.returns_to = returns_to

    def at(self, t, values=None, ease='inOut', **more):
        v = dict(values or {})
        v.update(more)
        if self.frames and t < self.frames[-1]['t']:
            raise ValueError('%s: keyframe at %d goes back in time' % (self.name, t))
        self.frames.append({'t': int(t), 'ease': ease, 'pose': v})
        return self

    def rest(self, t, ease='inOut'):
        return self.at(t, REST, ease)

    def end(self):
        return self.frames[-1]['t']

    def to_json(self):
        out = {'name': self.name}
        if self.loop_from is not None:
            out['loop'] = True
            out['loopFrom'] = int(self.loop_from)
        if self.hides:
            out['hides'] = True
        if self.returns_to:
            out['returnsTo'] = self.returns_to
        frames = []
        for f in self.frames:
            k = {'t': f['t']}
            if f['ease'] != 'inOut':
                k['ease'] = f['ease']
            if f['pose']:
                k['pose'] = {n: round(v, 3) if isinstance(v, float) else v for n, v in f['pose'].items()}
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

def build():
    A = {}

    def add(a):
        A[a.name] = a
        return a

    # Greet: a deep, courtly bow with one hand to the chest and the other swept out.
    a = add(Anim('Greet'))
    a.at(350, pose(arms(left=(-36, -2), right=(4, -18, False), lh=OPEN, rh=OPEN), smile=0.6,
                   browLeft=0.4, browRight=0.4))
    a.at(900, pose(arms(left=(-42, 8), right=(2, -14, False)), bow=50, headNod=0.6, lidLeft=0.6,
                   lidRight=0.6, smile=0.8, tailSwing=-0.3))
    a.at(1400, bow=50, headNod=0.6, lidLeft=0.6, lidRight=0.6, tailSwing=-0.35)
    a.at(1900, pose(arms(left=(-36, -2), right=(4, -18, False)), bow=0, headNod=0, lidLeft=0,
                    lidRight=0, smile=0.9, teeth=0.6, mouthOpen=0.3, tailSwing=0.15))
    a.at(2500, REST)

    # RestPose: settles to neutral, with a small breath so it visibly does something.
    a = add(Anim('RestPose'))
    a.at(500, bodyY=-1.5, scale=1.01)
    a.rest(1000)

    # Show: a puff of smoke, out of which the genie grows and swirls into place.
    a = add(Anim('Show'))
    a.at(0, opacity=0, scale=0.3, smoke=0, sparkles=0, bodyY=20)
    a.at(250, ease='out', smoke=1, opacity=0, scale=0.3, bodyY=20)
    a.at(600, ease='out', smoke=1.5, opacity=1, scale=1.06, bodyY=-3, sparkles=1, tailSwing=0.6, smile=0.6)
    a.at(850, ease='inOut', smoke=2, scale=1, bodyY=0, sparkles=1.5, tailSwing=-0.2, smile=0.3)
    a.at(850, ease='hold', smoke=0)
    a.at(1000, sparkles=0, tailSwing=0, smile=0)

    # Poses to look at while the drawing is being worked on.
    a = add(Anim('Wave'))
    a.at(400, pose(arms(right=(40, -60), rh=OPEN), smile=0.8, mouthOpen=0.3, teeth=1))
    a.at(700, pose(arms(right=(50, -55))))
    a.at(1000, pose(arms(right=(40, -60))))
    a.rest(1500)

    a = add(Anim('Pleased'))
    a.at(500, pose(arms(left=(-4, -6, False), right=(4, -6, False), lh=CUP, rh=CUP), smile=1, blush=1,
                   lidLeft=0.98, lidRight=0.98))
    a.rest(1500)

    a = add(Anim('StartListening'))
    a.at(500, pose(arms(right=(22, -42), rh=CUP), headTilt=-12, ears=1, gazeX=0.6, browRight=0.6))
    a.rest(1500)

    a = add(Anim('Sad'))
    a.at(500, pose(worry=1, smile=-1, headNod=0.5, gazeY=0.7, browLeft=0, browRight=0))
    a.rest(1500)

    a = add(Anim('Surprised'))
    a.at(500, pose(arms(left=(-30, -40), right=(30, -40)), browLeft=1, browRight=1, mouthOpen=1,
                   mouthWidth=-1))
    a.rest(1500)

    a = add(Anim('Read'))
    a.at(500, pose(arms(left=(-20, -14), right=(20, -14), lh=FIST, rh=FIST), scroll=1, gazeY=0.8,
                   headNod=0.3))
    a.rest(1500)

    a = add(Anim('Write'))
    a.at(500, pose(arms(left=(-20, -14), right=(8, -22), lh=FIST, rh=FIST), scroll=1, quill=1, gazeY=0.8,
                   headNod=0.3))
    a.rest(1500)

    a = add(Anim('Search'))
    a.at(500, pose(arms(left=(-9, -40, True), right=(9, -40, True), lh=FIST, rh=FIST), binoculars=1))
    a.rest(1500)

    a = add(Anim('Suggest'))
    a.at(500, pose(arms(right=(28, -50), rh=POINT), lightbulb=1, browLeft=1, browRight=1, smile=0.8))
    a.rest(1500)

    a = add(Anim('Congratulate_2'))
    a.at(500, pose(arms(right=(26, -30), rh=THUMB), smile=1, lidLeft=1))
    a.rest(1500)

    a = add(Anim('Process'))
    a.at(500, pose(cloud=1, sparkles=1, scaleX=-0.5))
    a.rest(1500)

    a = add(Anim('Idle3_2', loop_from=500))
    a.at(500, pose(sleep=1, lidLeft=1, lidRight=1, headNod=0.6, headTilt=8))
    a.at(2500, ease='linear', sleep=2)

    a = add(Anim('MoveLeft'))
    a.at(500, pose(bodyX=-30, bodyRotation=-14, trailX=-1, tailSwing=1))
    a.rest(1500)

    a = add(Anim('Hide', hides=True))
    a.at(300, smoke=1, opacity=0.5)
    a.at(600, smoke=1.5, opacity=0)

    return A


def catalogue(root):
    """The 76 names and descriptions, in catalogue order, from catalogue/catalogue.cpp."""
    import re
    with open(os.path.join(root, 'catalogue', 'catalogue.cpp'), encoding='utf-8') as f:
        rows = re.findall(r'\{u"([^"]+)", u"([^"]*)"\}', f.read())
    if len(rows) != 76:
        raise SystemExit('expected 76 catalogue rows, found %d' % len(rows))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument('-o', '--output', default=os.path.join(here, '..', 'data', 'Genie.acs'))
    args = parser.parse_args()
    rows = catalogue(os.path.join(here, '..'))
    built = build()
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
        'frame': {'width': FRAME, 'height': FRAME},
        'animations': [a.to_json() for a in anims.values()],
    }
    with open(args.output, 'w', encoding='utf-8') as f:
        json.dump(doc, f, indent=1)
        f.write('\n')
    print('wrote %d animations to %s' % (len(anims), os.path.normpath(args.output)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
