// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sequence/introduction.h"

#include "core/character/agent.h"
#include "core/sequence/sequenceentry.h"

// Feeds a fixed script to a character and supplies a fixed list of sequence entries. The script's
// requests are issued one straight after another and their handles dropped, so nothing here waits
// for one to end or can refer to it later. The list is only built, not performed; that is up to
// the caller.
void Introduction::queueScript(AgentCharacter &character)
{
    // The lower-case gesture names rely on the service finding animations without regard to case.
    character.Speak(QStringLiteral("If you look"));
    character.Play(QStringLiteral("gestureleft"));
    character.Speak(QStringLiteral("To your right, you can see the animation that i can make"));
    character.Speak(QStringLiteral("Try dobble click on one of the animations and i will show them to you"));
    character.Speak(QStringLiteral("But please wait until i'm finished"));
    character.Play(QStringLiteral("gestureRight"));
    character.Speak(QStringLiteral("Please look to your left"));
    character.Speak(QStringLiteral("This is where you can make your own seequens with me"));
    character.Speak(QStringLiteral("Just add some speechs and animation and you are on your way"));
    character.Play(QStringLiteral("Greet"));
    character.Speak(QStringLiteral("Good luck"));
}

// SequenceEntry puts the prefixes on, so the first entry reads "Play: Alert". Unlike the script's
// gestures, these names must keep the catalogue's exact case: SequenceFile refuses an entry such
// as "Play: alert" when the sequence is saved.
QStringList Introduction::demonstrationSequence()
{
    return {
        SequenceEntry::play(QStringLiteral("Alert")),
        SequenceEntry::talk(QStringLiteral("Greatings, Maaster. Ahhhh. it is nice, to be free, again")),
        SequenceEntry::play(QStringLiteral("Suggest")),
        // Ends in "And": the next entry carries the sentence on.
        SequenceEntry::talk(QStringLiteral("I have an, idea. Go to. the. bar and fix an drink for me. And")),
        SequenceEntry::talk(QStringLiteral(
            "Take the time, to sing for me. I would be very pleased. Thanks. Your, the best.")),
        SequenceEntry::play(QStringLiteral("Pleased")),
        SequenceEntry::talk(QStringLiteral("How about the music !")),
        SequenceEntry::play(QStringLiteral("GetAttention")),
        SequenceEntry::play(QStringLiteral("GetAttentionContinued")),
        SequenceEntry::play(QStringLiteral("GetAttentionReturn")),
    };
}
