// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// A line as the synthesizer gets it: one code point per code point of the original, with what no
// synthesizer should be fed (controls, lone surrogates, unassigned and private characters) blanked,
// the words a reader sees, and pieces of bounded size cut at sentence or word ends. Maps code point
// positions back to UTF-16 indices of the original. Knows nothing of any synthesizer.
class SpeechText
{
public:
    struct Span
    {
        int start = 0; // code points
        int length = 0;
        int end() const { return start + length; }
    };

    // Words longer than this are split: a highlight the size of the balloon helps nobody.
    static constexpr int kLongestWord = 48;

    explicit SpeechText(const QString &text);

    const QString &original() const { return m_original; }
    int size() const { return int(m_codePoints.size()); }
    // The original's UTF-16 index of code point i; size() maps to the original's length.
    int utf16At(int codePoint) const { return m_utf16.at(codePoint); }

    // Blank-separated runs with leading and trailing punctuation trimmed, in order.
    const QVector<Span> &words() const { return m_words; }
    // The word that holds code point i, or the first word after it; -1 when none follows.
    int wordFor(int codePoint) const;

    // Consecutive pieces covering the whole text, each at most maxLength code points, that skip
    // nothing but blanks between them. Cut after a sentence where one ends close enough, else after
    // a clause, else between words, else between characters (never between one and its marks,
    // unless it has more marks than a piece holds).
    QVector<Span> chunks(int maxLength) const;
    QByteArray utf8(Span span) const;

private:
    static bool isBlankCodePoint(char32_t c);
    void findWords();
    int cutPoint(int from, int limit) const;

    QString m_original;
    QVector<char32_t> m_codePoints;
    QVector<int> m_utf16; // size() + 1 entries
    QVector<Span> m_words;
    QVector<int> m_wordOf; // per code point: index of the word at or after it, -1 past the last
};
