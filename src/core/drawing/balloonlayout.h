// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>
#include <QVector>

// Breaks a line of speech into wrapped lines and pages that fit the balloon, so the balloon can
// show the page holding the word being spoken. Pure text layout: no widget, no painting.
class BalloonLayout
{
public:
    struct Line
    {
        int start = 0; // UTF-16 index into the text
        int length = 0;
    };

    BalloonLayout(const QString &text, const QFont &font, qreal width, int linesPerPage);

    const QVector<Line> &lines() const { return m_lines; }
    int pageCount() const;
    int linesPerPage() const { return m_linesPerPage; }
    // The page holding the character at index (the last page past the end).
    int pageOf(int index) const;
    qreal lineHeight() const { return m_lineHeight; }
    // Width of the widest line: a short line gets a small balloon.
    qreal naturalWidth() const { return m_naturalWidth; }

private:
    QVector<Line> m_lines;
    int m_linesPerPage;
    qreal m_lineHeight = 0;
    qreal m_naturalWidth = 0;
};
