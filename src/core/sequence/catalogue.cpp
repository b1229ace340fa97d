// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sequence/catalogue.h"

#include <array>

namespace {

// Holds a fixed table compiled into the program and hands out its cells as QStrings by row number.
// The two list functions call the single-cell ones for each row from 0 up, so both lists keep the
// table's order, and index i in one belongs to index i in the other. No state changes at run time,
// so the functions can be called in any order.
struct Row
{
    // Points to a UTF-16 literal, which lives as long as the program, so a row owns nothing. No
    // length is kept: fromUtf16() reads up to the closing zero.
    const char16_t *name;
    // Handed out exactly as written, closing blanks included.
    const char16_t *description;
};

// Row order is what the user sees in the list and what the animation menu follows.
constexpr std::array<Row, 76> kRows = {{
    {u"Acknowledge", u"Nods head"},
    {u"Alert", u"Straightens and raises eyebrows"},
    {u"Announce", u"Raises hand"},
    {u"Blink", u"Blinks eyes"},
    {u"Confused", u"Scratches head"},
    {u"Congratulate", u"Applauds"},
    {u"Congratulate_2", u"Gives thumbs-up gesture"},
    {u"Decline", u"Raises hands and shakes head"},
    {u"DoMagic1", u"Turns to side and raises hands"},
    {u"DoMagic2", u"Lowers hands, clouds appear"},
    {u"DontRecognize", u"Holds hand to ear"},
    {u"Explain", u"Extends arms to side"},
    {u"GestureDown", u"Gestures down"},
    {u"GestureLeft", u"Gestures left"},
    {u"GestureRight", u"Gestures right"},
    {u"GestureUp", u"Gestures up"},
    {u"GetAttention", u"Waves arms"},
    {u"GetAttentionContinued", u"Waves arms again"},
    {u"GetAttentionReturn", u"Returns to neutral position"},
    {u"Greet", u"Bows"},
    {u"Hearing_1", u"Ears extend (*looping animation)"},
    {u"Hearing_2", u"Tilts head left (*looping animation)"},
    {u"Hearing_3", u"Turns head left (*looping animation)"},
    {u"Hearing_4", u"Turns head right (*looping animation)"},
    {u"Hide", u"Disappears into smoke"},
    {u"Idle1_1", u"Takes breath"},
    {u"Idle1_2", u"Glances right and blinks"},
    {u"Idle1_3", u"Glances left and blinks"},
    {u"Idle1_4", u"Glances up to the right and blinks"},
    {u"Idle1_5", u"Glances down and blinks"},
    {u"Idle1_6", u"Glances up and blinks"},
    {u"Idle2_1", u"Wisp snakes"},
    {u"Idle2_2", u"Reveals scroll and reads"},
    {u"Idle2_3", u"Reveals scroll and writes"},
    {u"Idle3_1", u"Yawns"},
    {u"Idle3_2", u"Falls asleep (*looping animation)"},
    {u"LookDown", u"Looks down"},
    {u"LookDownBlink", u"Blinks looking down"},
    {u"LookDownReturn", u"Returns to neutral position"},
    {u"LookLeft", u"Looks left"},
    {u"LookLeftBlink", u"Blinks looking left"},
    {u"LookLeftReturn", u"Returns to neutral position"},
    {u"LookRight", u"Looks right"},
    {u"LookRightBlink", u"Blinks looking right"},
    {u"LookRightReturn", u"Returns to neutral position"},
    {u"LookUp", u"Looks up"},
    {u"LookUpBlink", u"Blinks looking up"},
    {u"LookUpReturn", u"Returns to neutral position"},
    {u"MoveDown", u"Flies down"},
    {u"MoveLeft", u"Flies left"},
    {u"MoveRight", u"Flies right"},
    {u"MoveUp", u"Flies up"},
    {u"Pleased", u"Smiles and holds hands together"},
    {u"Process", u"Spins into a cloud"},
    {u"Processing", u"Spins into a cloud (*looping animation)"},
    {u"Read", u"Reveals scroll, reads and looks up"},
    {u"ReadContinued", u"Reads and looks up"},
    {u"ReadReturn", u"Returns to neutral position"},
    {u"Reading", u"Reveal scroll and reads (*looping animation)"},
    {u"RestPose", u"Neutral position"},
    {u"Sad", u"Sad expression"},
    {u"Search", u"Reveals binoculars and turns"},
    {u"Searching", u"Reveals binoculars and turns (*looping animation)"},
    {u"Show", u"Appears out of smoke"},
    {u"StartListening", u"Puts hand to ear"},
    {u"StopListening", u"Puts hands over ears "},
    {u"Suggest", u"Displays lightbulb"},
    {u"Surprised", u"Looks surprised"},
    {u"Think", u"Looks up with hand on chin"},
    {u"Thinking", u"Looks up with hand on chin (*looping animation)"},
    {u"Uncertain", u"Moves one hand to chin, other to hip, and raises right eyebrow"},
    {u"Wave", u"Waves"},
    {u"Write", u"Reveals scroll, writes and looks up"},
    {u"WriteContinued", u"Writes and looks up"},
    {u"WriteReturn", u"Returns to neutral position"},
    {u"Writing", u"Reveals scroll, writes (*looping animation)"},
}};

} // namespace

// The array type fixes the size at 76. A row added without raising that number does not compile,
// but a row taken out without lowering it does, and leaves a last row of null pointers.
int Catalogue::count()
{
    return int(kRows.size());
}

// Valid rows run from 0 to count() - 1. A negative row turns into a huge std::size_t, so at()
// throws std::out_of_range for -1 just as it does for 76.
QString Catalogue::name(int row)
{
    return QString::fromUtf16(kRows.at(std::size_t(row)).name);
}

// Has the same range and the same exception as name().
QString Catalogue::description(int row)
{
    return QString::fromUtf16(kRows.at(std::size_t(row)).description);
}

// Converts the whole table again at each call, so a caller that looks names up often should keep
// the result.
QStringList Catalogue::names()
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << name(i);
    return out;
}

// Texts repeat, "Returns to neutral position" for one, so a row cannot be found from its
// description; go by the position shared with names().
QStringList Catalogue::descriptions()
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << description(i);
    return out;
}
