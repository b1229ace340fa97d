// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/drawing/balloonlayout.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

// Breaks the text into lines once, at construction, keeping each line's start and length; page
// counts and lookups are then plain arithmetic on those ranges, at no fewer than one line a page.
BalloonLayout::BalloonLayout(const QString &text, const QFont &font, qreal width, int linesPerPage)
    : m_linesPerPage(std::max(1, linesPerPage))
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        m_lines.append(Line{line.textStart(), line.textLength()});
        m_naturalWidth = std::max(m_naturalWidth, line.naturalTextWidth());
    }
    layout.endLayout();
    m_lineHeight = QFontMetricsF(font).lineSpacing();
}

int BalloonLayout::pageCount() const
{
    // Rounds up: 7 lines at 3 a page give (7 + 2) / 3 = 3.
    return std::max<int>(1, (int(m_lines.size()) + m_linesPerPage - 1) / m_linesPerPage);
}

int BalloonLayout::pageOf(int index) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        // Lines run in text order, so the first one ending past index holds it.
        if (index < m_lines.at(i).start + m_lines.at(i).length)
            return i / m_linesPerPage;
    }
    // An index at or past the end belongs to the last page.
    return pageCount() - 1;
}
