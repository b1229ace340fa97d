// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/character/characterfile.h"

#include "core/character/jsontree.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Turns the bytes of a character file into plain data, or into a message naming the first thing
// found wrong. load reads the file within a size limit and hands the bytes to parse, which has
// JsonTree check the syntax and then walks the tree: format, version, name, frame, rig,
// animations. The order matters for the rig, because each animation takes a copy of the finished
// skeleton. Any error returns at once and drops the half-built character, so a Result holds a
// complete one or none.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
// Ten minutes, 600000 ms; a keyframe's time is held to this before it is converted to an integer.
constexpr qint64 kMaxAnimationMs = 10 * 60 * 1000;
constexpr int kMaxKeyframes = 10000;

struct Easings
{
    const char *name;
    Easing easing;
};
// Names are matched exactly, so "inOut" is found and "inout" is an error. An easing without a row
// here cannot be used from a file.
constexpr Easings kEasings[] = {{"linear", Easing::Linear}, {"in", Easing::In},     {"out", Easing::Out},
                                {"inOut", Easing::InOut},   {"back", Easing::Back}, {"hold", Easing::Hold}};

// People read lines and columns of characters, not byte offsets.
QString position(const QByteArray &bytes, qsizetype offset)
{
    // The end of the text is a valid place for an error, so the offset may equal the size.
    offset = std::clamp<qsizetype>(offset, 0, bytes.size());
    const QByteArray before = bytes.left(offset);
    const int line = int(before.count('\n')) + 1;
    const int lineStart = int(before.lastIndexOf('\n')) + 1;
    const int column = int(QString::fromUtf8(before.mid(lineStart)).size()) + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

QString fromUtf8(std::string_view text)
{
    // The view is a slice of the tree's shared text with no terminator after it, so the length
    // must go along.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

CharacterFile::Result failure(const QString &error)
{
    return CharacterFile::Result{std::nullopt, error};
}

// The bones, each with its least and largest sensible value; one the file leaves out keeps the
// genie's own, so that a file written before there was a "rig" reads as it always did.
struct Bone
{
    const char *name;
    // A pointer to member lets one loop check and store any bone from its table row.
    float Skeleton::*value;
    double least;
    double most;
};
constexpr Bone kBones[] = {
    {"shoulderX", &Skeleton::shoulderX, -500, 500},       {"shoulderY", &Skeleton::shoulderY, -500, 500},
    {"upperArm", &Skeleton::upperArm, 1, 500},            {"forearm", &Skeleton::forearm, 1, 500},
    {"restShoulder", &Skeleton::restShoulder, -360, 360}, {"restElbow", &Skeleton::restElbow, -360, 360},
};

// Returns an empty string on success. On an error the bones already read stay written, which is
// harmless only because parse then gives up the whole file.
QString readSkeleton(const JsonTree::Value &rig, Skeleton &skeleton)
{
    if (rig.isMissing())
        return QString();
    if (!rig.isObject())
        return QStringLiteral("\"rig\" is not an object");
    for (const JsonTree::Value value : rig.children()) {
        const std::string_view name = value.key();
        const auto bone =
            std::find_if(std::begin(kBones), std::end(kBones), [&](const Bone &b) { return name == b.name; });
        if (bone == std::end(kBones))
            return QStringLiteral("unknown \"rig\" value \"%1\"").arg(fromUtf8(name));
        const double v = value.toDouble(std::nan(""));
        // Written as a negated range so that the NaN fallback, which fails both comparisons, lands
        // in the error branch too. Both limits are allowed values.
        if (!(v >= bone->least && v <= bone->most))
            return QStringLiteral("\"rig\" value \"%1\" must be a number from %2 to %3")
                .arg(fromUtf8(name))
                .arg(bone->least)
                .arg(bone->most);
        skeleton.*(bone->value) = float(v);
    }
    return QString();
}

} // namespace

CharacterFile::Result CharacterFile::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("cannot open: %1").arg(f.errorString()));
    if (f.size() > kMaxFileBytes)
        return failure(QStringLiteral("the file is larger than %1 bytes").arg(kMaxFileBytes));
    // One byte more than allowed is asked for: if the file holds more than its size said, parse
    // sees the excess and refuses it instead of reading a cut-off text.
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    // Checked before parsing, or a failed read would be reported as a syntax error.
    if (f.error() != QFileDevice::NoError)
        return failure(QStringLiteral("cannot read: %1").arg(f.errorString()));
    return parse(bytes);
}

CharacterFile::Result CharacterFile::parse(const QByteArray &bytes)
{
    // Repeated here for callers that bring their own bytes, and for the extra byte load may pass
    // on.
    if (bytes.size() > kMaxFileBytes)
        return failure(QStringLiteral("the file is larger than %1 bytes").arg(kMaxFileBytes));
    // Every Value below refers into this tree, so it has to live until the end of the function.
    JsonTree json;
    if (!json.read(bytes))
        return failure(QStringLiteral("syntax error at %1: %2")
                           .arg(position(bytes, json.errorOffset()), json.errorMessage()));
    const JsonTree::Value root = json.root();
    if (!root.isObject())
        return failure(QStringLiteral("the top level is not an object"));
    if (root["format"].text() != "lampa-character")
        return failure(QStringLiteral("\"format\" is not \"lampa-character\""));
    // Any whole number spelling works: 1.0 is taken as 1.
    if (root["version"].toInt() != 1)
        return failure(QStringLiteral("unsupported \"version\" (this program reads version 1)"));

    CharacterFile file;
    file.m_name = root["name"].toString();
    if (file.m_name.isEmpty())
        return failure(QStringLiteral("the character has no \"name\""));
    // A missing "frame" needs no test of its own, since looking up a name in a missing value gives
    // another missing value.
    const JsonTree::Value frame = root["frame"];
    file.m_width = frame["width"].toInt();
    file.m_height = frame["height"].toInt();
    if (file.m_width < 16 || file.m_height < 16 || file.m_width > 2048 || file.m_height > 2048)
        return failure(QStringLiteral("\"frame\" needs a width and height from 16 to 2048"));

    // Must come before the animations, which copy m_skeleton as they are built.
    const QString rigError = readSkeleton(root["rig"], file.m_skeleton);
    if (!rigError.isEmpty())
        return failure(rigError);

    const JsonTree::Value animations = root["animations"];
    if (!animations.isArray())
        return failure(QStringLiteral("\"animations\" is missing or not a list"));
    int ai = 0;
    for (const JsonTree::Value obj : animations.children()) {
        ++ai;
        Animation a;
        a.name = obj["name"].toString();
        if (a.name.isEmpty())
            return failure(QStringLiteral("animation %1 has no \"name\"").arg(ai));
        const QString where = QStringLiteral("animation \"%1\"").arg(a.name);
        // The same folding as in find; the two must agree or a stored name could not be found
        // again.
        const QString folded = a.name.toCaseFolded();
        if (file.m_byFoldedName.contains(folded))
            return failure(
                QStringLiteral("%1 is defined twice (names match without regard to case)").arg(where));
        a.loops = obj["loop"].toBool(false);
        // Checked as a number first: a huge one does not fit in milliseconds.
        const double loopFrom = obj["loopFrom"].toDouble(0);
        a.hides = obj["hides"].toBool(false);
        a.returnsTo = obj["returnsTo"].toString();
        a.skeleton = file.m_skeleton;

        const JsonTree::Value frames = obj["keyframes"];
        // Counted in a first pass, so that the limit is checked before any memory is reserved.
        // Anything but a list counts as 0 and gets the "no keyframes" error.
        qsizetype frameCount = 0;
        if (frames.isArray()) {
            for ([[maybe_unused]] const JsonTree::Value kf : frames.children())
                ++frameCount;
        }
        if (frameCount == 0)
            return failure(QStringLiteral("%1 has no keyframes").arg(where));
        if (frameCount > kMaxKeyframes)
            return failure(QStringLiteral("%1 has more than %2 keyframes").arg(where).arg(kMaxKeyframes));
        // One extra place for the rest keyframe that may be put in front.
        a.keyframes.reserve(frameCount + 1);
        // Carried from keyframe to keyframe and never reset within an animation: a channel set to
        // 20 in the first and left out of the second is still 20 there.
        Pose current = Pose::rest();
        int ki = 0;
        for (const JsonTree::Value kf : frames.children()) {
            ++ki;
            // Named only when something is wrong: formatting it for every keyframe cost a tenth of the parse.
            const auto kwhere = [&where, ki] { return QStringLiteral("%1, keyframe %2").arg(where).arg(ki); };
            // The fallback of -1 lies outside the range, so a missing time is refused like a
            // negative one.
            const double t = kf["t"].toDouble(-1);
            if (!(t >= 0 && t <= kMaxAnimationMs))
                return failure(QStringLiteral("%1: \"t\" must be a time from 0 to %2 ms")
                                   .arg(kwhere())
                                   .arg(kMaxAnimationMs));
            Keyframe k;
            k.atMs = qint64(t);
            // Equal times are allowed, and the comparison is between whole milliseconds: 33.9
            // followed by 33.2 passes, as both became 33.
            if (!a.keyframes.isEmpty() && k.atMs < a.keyframes.constLast().atMs)
                return failure(QStringLiteral("%1: times must not go backwards").arg(kwhere()));
            const JsonTree::Value ease = kf["ease"];
            if (!ease.isMissing() && !ease.isString())
                return failure(QStringLiteral("%1: \"ease\" must be the name of an easing").arg(kwhere()));
            // Only a missing "ease" gets the default; an empty string is looked up and refused as
            // unknown.
            const std::string_view easeName = ease.isMissing() ? std::string_view("inOut") : ease.text();
            const auto easing = std::find_if(std::begin(kEasings), std::end(kEasings),
                                             [&](const Easings &e) { return easeName == e.name; });
            if (easing == std::end(kEasings))
                return failure(
                    QStringLiteral("%1: unknown \"ease\" \"%2\"").arg(kwhere(), fromUtf8(easeName)));
            k.ease = easing->easing;
            const JsonTree::Value values = kf["pose"];
            // Without a "pose" the loop below has nothing to visit and the keyframe repeats the
            // pose before it.
            if (!values.isMissing() && !values.isObject())
                return failure(QStringLiteral("%1: \"pose\" must be an object of pose values").arg(kwhere()));
            for (const JsonTree::Value value : values.children()) {
                const auto channel = Pose::channelFromName(value.key());
                if (!channel)
                    return failure(
                        QStringLiteral("%1: unknown pose value \"%2\"").arg(kwhere(), fromUtf8(value.key())));
                const double v = value.toDouble(std::nan(""));
                if (!std::isfinite(v) || std::fabs(v) > 1e4)
                    return failure(
                        QStringLiteral("%1: \"%2\" is not a number").arg(kwhere(), fromUtf8(value.key())));
                current[*channel] = float(v);
            }
            k.pose = current;
            // An animation always starts from rest, so that one follows another without a jump.
            if (a.keyframes.isEmpty() && k.atMs > 0)
                a.keyframes.append(Keyframe{0, Pose::rest(), Easing::InOut});
            // A first keyframe at 200 ms thus makes two entries, at 0 and 200, which keeps the
            // rule that the list begins at 0.
            a.keyframes.append(k);
        }
        if (a.loops) {
            // With the last keyframe at 1200, 1199 passes and 1200 does not, so a loop spans at
            // least one millisecond. A looping animation whose keyframes are all at 0 is refused
            // whatever its "loopFrom".
            if (!(loopFrom >= 0 && loopFrom < double(a.durationMs())))
                return failure(
                    QStringLiteral("%1: \"loopFrom\" must lie before the last keyframe").arg(where));
            a.loopFromMs = qint64(loopFrom);
        }
        // The size before the append is the index the animation is about to get, so these two
        // lines cannot change places.
        file.m_byFoldedName.insert(folded, int(file.m_animations.size()));
        file.m_animations.append(std::move(a));
    }
    return Result{std::move(file), QString()};
}

// The pointer leads into this object's own list and must not outlive it; an unknown name gives
// nullptr.
const Animation *CharacterFile::find(const QString &name) const
{
    const auto it = m_byFoldedName.constFind(name.toCaseFolded());
    return it == m_byFoldedName.cend() ? nullptr : &m_animations.at(*it);
}
