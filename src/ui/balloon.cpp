// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/balloon.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextLayout>

namespace {

// Draws a frameless speech balloon beside a stage rectangle and reveals its text page by page.
// setSpeech stores the text with its reveal and highlight positions, relayout picks the page and
// sizes the window, and placeBeside chooses the side, which decides where the tail points.
// paintEvent then draws that page inside the shape from outline. Positions count from the start of
// the whole text, so m_pageStart is subtracted for those within a page. Without translucency the
// same outline also serves as the window mask.
constexpr int kPad = 10;
constexpr int kTail = 16;
const QColor kPaper(0xFF, 0xFD, 0xE8);
const QColor kInk(0x20, 0x20, 0x30);
const QColor kEdge(0x30, 0x30, 0x48);
const QColor kHighlight(0xFF, 0xD8, 0x4A);

// Screen readers treat the balloon like a tooltip: read out when it appears and when its words change.
QAccessibleInterface *balloonAccessible(const QString &className, QObject *object)
{
    if (className == u"Balloon" && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::ToolTip);
    // Null tells Qt to go on to its other factories for this object.
    return nullptr;
}

} // namespace

Balloon::Balloon(bool translucent)
    // Clicks pass through: the balloon only shows words, and must never cover a button.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint |
                           Qt::WindowTransparentForInput),
      m_translucent(translucent)
{
    setObjectName(QStringLiteral("Balloon"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    setFocusPolicy(Qt::NoFocus);
    // The factory serves the whole process, so only the first Balloon installs it.
    static const bool accessibleOnce = [] {
        QAccessible::installFactory(balloonAccessible);
        return true;
    }();
    Q_UNUSED(accessibleOnce);
}

QString Balloon::shownText() const
{
    // With a page of 80 to 150 and 95 characters revealed, this gives the 15 from 80 on; past the
    // page end it stops at 150.
    return m_text.mid(m_pageStart, std::max(0, std::min(m_revealed, m_pageEnd) - m_pageStart));
}

void Balloon::setSpeech(const QString &text, int revealed, int wordStart, int wordLength)
{
    const bool newText = text != m_text;
    if (!newText && revealed == m_revealed && wordStart == m_wordStart && wordLength == m_wordLength)
        return;
    m_text = text;
    // An empty first text equals the initial m_text, yet relayout needs a layout to read, hence
    // the second test.
    if (newText || !m_layout)
        m_layout.emplace(m_text, font(), kTextWidth, kLinesPerPage);
    m_revealed = revealed;
    m_wordStart = wordStart;
    m_wordLength = wordLength;
    // The whole line at once: a reader speaking each revealed word would talk over the genie.
    if (newText)
        setAccessibleName(text);
    relayout();
    update();
}

void Balloon::relayout()
{
    const BalloonLayout &layout = *m_layout;
    // Going by the last revealed character, not the next one, keeps a full page up until the
    // following page has something to show.
    const int page = layout.pageOf(std::max(0, m_revealed - 1));
    const auto &lines = layout.lines();
    const int first = page * kLinesPerPage;
    const int last = std::min<int>(int(lines.size()), first + kLinesPerPage) - 1;
    m_page = page;
    m_pageStart = lines.isEmpty() ? 0 : lines.at(first).start;
    m_pageEnd = lines.isEmpty() ? 0 : lines.at(last).start + lines.at(last).length;
    // The balloon keeps the size of a full page so it does not jump as words appear.
    const int textWidth = int(std::ceil(std::min<qreal>(kTextWidth, layout.naturalWidth()))) + 2;
    const int textLines = std::min<int>(kLinesPerPage, int(lines.size()));
    const QSize wanted(textWidth + 2 * kPad + kTail,
                       int(std::ceil(layout.lineHeight() * std::max(1, textLines))) + 2 * kPad);
    if (wanted != size()) {
        setFixedSize(wanted);
        // Has to follow setFixedSize, since the position is worked out from the new width and
        // height.
        placeBeside(m_stage);
        // placeBeside returns early while the stage is null, so the mask for the new size is cut
        // here as well.
        if (!m_translucent)
            setMask(QRegion(outline().toFillPolygon().toPolygon()));
    }
}

void Balloon::placeBeside(const QRect &stage)
{
    m_stage = stage;
    if (stage.isNull())
        return;
    // Beside the head, on the side with room on the screen.
    const QScreen *s = QGuiApplication::screenAt(stage.center());
    // A stage centred off every screen gets a very large area instead.
    const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
    const int headY = stage.top() + stage.height() / 5;
    QPoint at(stage.center().x() + stage.width() / 6, headY - height() / 2);
    m_tailLeft = true;
    if (at.x() + width() > area.right()) {
        at.setX(stage.center().x() - stage.width() / 6 - width());
        m_tailLeft = false;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow, when the balloon is wider than the screen; it then sits at the left edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    move(at);
    // A change of side moves the tail even at the same size, and the old mask would cut it off.
    if (!m_translucent)
        setMask(QRegion(outline().toFillPolygon().toPolygon()));
    update();
}

QPainterPath Balloon::outline() const
{
    const QRectF body = m_tailLeft ? QRectF(kTail, 0.5, width() - kTail - 0.5, height() - 1)
                                   : QRectF(0.5, 0.5, width() - kTail - 0.5, height() - 1);
    QPainterPath path;
    path.addRoundedRect(body, 10, 10);
    QPainterPath tail;
    const qreal cy = height() / 2.0;
    if (m_tailLeft) {
        // The tail's base lies 2 pixels inside the body, so the two overlap and united leaves no
        // edge line between them.
        tail.moveTo(kTail + 2, cy - 7);
        tail.lineTo(1, cy + 4);
        tail.lineTo(kTail + 2, cy + 7);
    } else {
        tail.moveTo(width() - kTail - 2, cy - 7);
        tail.lineTo(width() - 1, cy + 4);
        tail.lineTo(width() - kTail - 2, cy + 7);
    }
    tail.closeSubpath();
    return path.united(tail);
}

void Balloon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_translucent) {
        // Source mode replaces the old pixels with transparent ones; drawn in the usual SourceOver
        // mode, a transparent fill would change nothing.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    p.setPen(QPen(kEdge, 1.2));
    p.setBrush(kPaper);
    p.drawPath(outline());

    // Lay out the page alone so its lines start at the top of the balloon.
    const QString page = m_text.mid(m_pageStart, m_pageEnd - m_pageStart);
    QTextLayout layout(page, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    const int shown = std::clamp(m_revealed - m_pageStart, 0, int(page.size()));
    QTextLayout::FormatRange hidden;
    hidden.start = shown;
    hidden.length = int(page.size()) - shown;
    // Words still to come are laid out but invisible, so lines break as on the full page and
    // nothing shifts as more is revealed.
    hidden.format.setForeground(Qt::transparent);
    formats << hidden;
    // The highlighted word may lie on another page than the one shown; then no background is
    // drawn.
    if (m_wordLength > 0 && m_wordStart >= m_pageStart && m_wordStart < m_pageEnd) {
        QTextLayout::FormatRange word;
        word.start = m_wordStart - m_pageStart;
        word.length = m_wordLength;
        word.format.setBackground(kHighlight);
        formats << word;
    }
    layout.setFormats(formats);
    layout.beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(kTextWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    p.setPen(kInk);
    layout.draw(&p, QPointF((m_tailLeft ? kTail : 0) + kPad, kPad));
    Q_EMIT painted();
}
