// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/pose.h"
#include "core/character/skeleton.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

// The character file: the character's name, its frame, and every animation as keyframes of pose
// values. Parsed once into plain data; the timeline and the performer only read it. The format is
// described in data/README.md.
enum class Easing : int
{
    Linear,
    In,
    Out,
    InOut,
    Back,
    Hold
};

struct Keyframe
{
    qint64 atMs = 0;
    Pose pose;                   // complete: channels a keyframe leaves out carry over
    Easing ease = Easing::InOut; // shape of the move that arrives here
};

struct Animation
{
    QString name;
    QVector<Keyframe> keyframes; // by time, the first at 0
    bool loops = false;
    qint64 loopFromMs = 0; // a loop goes back here after the last keyframe
    bool hides = false;    // the character is hidden once it has played
    QString returnsTo;     // the animation that brings this one's pose back, if any
    Skeleton skeleton;     // the character's bones, which its arms blend with

    qint64 durationMs() const { return keyframes.isEmpty() ? 0 : keyframes.constLast().atMs; }
};

class CharacterFile
{
public:
    struct Result;
    static Result load(const QString &path);
    static Result parse(const QByteArray &bytes);

    QString name() const { return m_name; }
    int frameWidth() const { return m_width; }
    int frameHeight() const { return m_height; }
    const Skeleton &skeleton() const { return m_skeleton; }
    const QVector<Animation> &animations() const { return m_animations; }
    // Names match without regard to case: scripts ask for "gestureleft".
    const Animation *find(const QString &name) const;

private:
    QString m_name;
    int m_width = 0;
    int m_height = 0;
    Skeleton m_skeleton;
    QVector<Animation> m_animations;
    QHash<QString, int> m_byFoldedName;
};

struct CharacterFile::Result
{
    std::optional<CharacterFile> file;
    QString error; // empty on success; names the fault, with line and column for a syntax error
};
