// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/speech/speechtext.h"

namespace {

// Turns a line into code points fit to be spoken and finds its words and the pieces to synthesize.
// The constructor replaces unspeakable characters one for one, so an index means the same
// character before and after, and m_utf16 leads back to the original string. findWords() then
// records word spans and, for each code point, the word it belongs to or comes before. chunks()
// and utf8() work on the same array, so spans count code points, not UTF-16 units.
bool isPunctuation(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

// Characters that belong to the one before them; cutting in front of one splits what the reader
// sees as a single character.
bool extendsPrevious(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        // The zero-width joiner and the emoji skin tones are not marks by category, so they are
        // listed here.
        return c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF);
    }
}

bool endsSentence(char32_t c)
{
    return c == u'.' || c == u'!' || c == u'?' || c == 0x2026 || c == 0x3002;
}

bool endsClause(char32_t c)
{
    return c == u',' || c == u';' || c == u':' || c == 0x2014 || c == 0x3001;
}

char32_t speakable(char32_t c)
{
    // Tabs, line breaks and other spaces become a plain space, the one value isBlankCodePoint()
    // tests for.
    if (QChar::isSpace(c) || QChar::isNonCharacter(c))
        return u' ';
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return u' ';
    default:
        return c;
    }
}

} // namespace

SpeechText::SpeechText(const QString &text) : m_original(text)
{
    const int n = int(text.size());
    m_codePoints.reserve(n);
    m_utf16.reserve(n + 1);
    for (int i = 0; i < n;) {
        const QChar c = text.at(i);
        char32_t cp = c.unicode();
        int width = 1;
        // A surrogate without its partner is taken alone, and speakable() makes it a space.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, text.at(i + 1));
            width = 2;
        }
        m_codePoints.append(speakable(cp));
        m_utf16.append(i);
        i += width;
    }
    // One offset more than there are code points, so that the last one has an end too: with an
    // emoji between "a" and "b" the offsets are 0, 1, 3, 4.
    m_utf16.append(n);
    findWords();
}

bool SpeechText::isBlankCodePoint(char32_t c)
{
    return c == u' ';
}

void SpeechText::findWords()
{
    const int n = size();
    for (int i = 0; i < n;) {
        while (i < n && isBlankCodePoint(m_codePoints.at(i)))
            ++i;
        if (i >= n)
            break;
        int start = i;
        while (i < n && !isBlankCodePoint(m_codePoints.at(i)))
            ++i;
        int end = i;
        int first = start, last = end;
        // Quotes and stops around a word are left out: "Hi!" with its quotes covers 0 to 5, and
        // the word becomes start 1, length 2.
        while (first < last && isPunctuation(m_codePoints.at(first)))
            ++first;
        while (last > first && isPunctuation(m_codePoints.at(last - 1)))
            --last;
        // A run of punctuation alone ("...", "?!") is still something said and shown.
        if (first < last) {
            start = first;
            end = last;
        }
        while (start < end) {
            // A longer run is split, and a piece may exceed kLongestWord to keep marks with their
            // character.
            int pieceEnd = std::min(end, start + kLongestWord);
            while (pieceEnd < end && extendsPrevious(m_codePoints.at(pieceEnd)))
                ++pieceEnd;
            m_words.append({start, pieceEnd - start});
            start = pieceEnd;
        }
    }

    m_wordOf.resize(n);
    int next = int(m_words.size());
    // Going backwards lets next only fall, so one pass is enough. In "Hi, you" the comma and the
    // space map to word 1, "you"; anything after the last word gets -1.
    for (int i = n - 1; i >= 0; --i) {
        while (next > 0 && m_words.at(next - 1).end() > i)
            --next;
        // next is now the first word ending after i: it holds i or lies beyond it.
        m_wordOf[i] = next < m_words.size() ? next : -1;
    }
}

int SpeechText::wordFor(int codePoint) const
{
    if (codePoint < 0 || codePoint >= size())
        return -1;
    return m_wordOf.at(codePoint);
}

int SpeechText::cutPoint(int from, int limit) const
{
    // Only look back so far for a good place: pieces that are too short cost a pause each.
    const int earliest = from + (limit - from) / 2;
    // A sentence end anywhere in the second half beats a nearer clause end. From 0 with limit
    // 2000, blanks from 2000 down to 1001 are tried.
    for (auto good : {endsSentence, endsClause}) {
        for (int i = limit; i > earliest; --i) {
            if (isBlankCodePoint(m_codePoints.at(i)) && good(m_codePoints.at(i - 1)))
                return i;
        }
    }
    // Stopping above from keeps the piece from being empty, without which chunks() would not
    // advance.
    for (int i = limit; i > from; --i) {
        if (isBlankCodePoint(m_codePoints.at(i)))
            return i;
    }
    // With no blank at all the cut falls inside a run, moved back so that marks stay with their
    // character.
    int cut = limit;
    while (cut > from && extendsPrevious(m_codePoints.at(cut)))
        --cut;
    // One character with more marks than a piece holds: the synthesizer passes over stray marks.
    return cut > from ? cut : limit;
}

QVector<SpeechText::Span> SpeechText::chunks(int maxLength) const
{
    // A length below 1 would put the limit at or before from, leaving no room for a piece.
    maxLength = std::max(maxLength, 1);
    QVector<Span> result;
    const int n = size();
    int from = 0;
    while (from < n) {
        // Pieces start on a character, and a line that is empty or all blanks gives none.
        while (from < n && isBlankCodePoint(m_codePoints.at(from)))
            ++from;
        if (from >= n)
            break;
        int to = n;
        // Called only when text remains beyond the limit, as cutPoint() reads the code point at
        // the limit itself.
        if (n - from > maxLength)
            to = cutPoint(from, from + maxLength);
        result.append({from, to - from});
        from = to;
    }
    return result;
}

QByteArray SpeechText::utf8(Span span) const
{
    return QString::fromUcs4(m_codePoints.constData() + span.start, span.length).toUtf8();
}
