// SPDX-License-Identifier: GPL-3.0-or-later
// MainForm's handlers for keeping and editing the sequence as a whole: sequence files (Ctrl+O,
// Ctrl+S, Ctrl+Shift+S, a file dropped on the window), the question before changes are lost, the
// clipboard, Delete, moves and undo. The list's changes go through the sequence model as every
// other handler's do, so the history records them.
#include "ui/mainform.h"

#include "core/sequence/sequencefile.h"
#include "ui/dialogs.h"
#include "ui/listselection.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QTimer>

using ListSelection::selectedRow;

namespace {

// Opening and saving each come down to one method: the file dialog and a drop both end in
// openSequenceFile, Save and Save As in saveTo. Each reads or writes the file first and touches
// m_fileName and the history's saved mark only once that has worked, so a failure leaves both as
// they were. saveChangesFirst stands between a newly read file and the list it would replace, and
// a false from it stops the opening.
const QString fileFilter = QStringLiteral("Lampa-sekvenser (*.lampa);;Alla filer (*)");

// The first local file among the data's URLs; later files and web addresses are passed over. Empty
// when there is none, which both drag handlers take as nothing to open.
QString droppedFile(const QMimeData *data)
{
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return QString();
}

} // namespace

void MainForm::createEditingActions()
{
    // Adding the action to the window is what makes its keys work, as no menu or button here
    // carries it.
    const auto add = [this](const QList<QKeySequence> &keys, const std::function<void()> &handler) {
        auto *action = new QAction(this);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    add({QKeySequence::Open}, [this] { Open_Click(); });
    add({QKeySequence::Save}, [this] { Save_Click(); });
    add({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { SaveAs_Click(); });
    add({QKeySequence::Delete}, [this] { KillPart_Click(); });
    add({QKeySequence(Qt::CTRL | Qt::Key_Up)}, [this] { moveSelectedEntry(-1); });
    add({QKeySequence(Qt::CTRL | Qt::Key_Down)}, [this] { moveSelectedEntry(1); });
    add({QKeySequence::Undo}, [this] { m_history.undo(); });
    add({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
        [this] { m_history.redo(); });
    add({QKeySequence::Copy}, [this] { copySelectedEntry(); });
    add({QKeySequence::Paste}, [this] { Paste_Click(); });
    setAcceptDrops(true);
}

bool MainForm::openSequenceFile(const QString &path)
{
    QString error;
    // Read in full before the question below, so a file that is refused costs the user no decision
    // and leaves the list alone.
    const std::optional<QStringList> entries = SequenceFile::read(path, &error);
    if (!entries) {
        m_services.dialogs->errorBox(error, QStringLiteral("Open sequence"));
        return false;
    }
    if (!saveChangesFirst())
        return false;
    // The new entries go in before the saved mark is set; the other way round, the list just
    // opened would count as changed.
    m_sequence.replaceAll(*entries);
    m_fileName = QFileInfo(path).absoluteFilePath();
    m_history.markSaved();
    return true;
}

void MainForm::Open_Click()
{
    const QString folder = m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).absolutePath();
    const QString path = m_services.dialogs->openFileName(QStringLiteral("Öppna sekvens"), fileFilter, folder);
    if (!path.isEmpty())
        openSequenceFile(path);
}

bool MainForm::Save_Click()
{
    return m_fileName.isEmpty() ? SaveAs_Click() : saveTo(m_fileName);
}

bool MainForm::SaveAs_Click()
{
    const QString suggested = m_fileName.isEmpty() ? QDir::home().filePath(QStringLiteral("sekvens.lampa")) : m_fileName;
    const QString path = m_services.dialogs->saveFileName(QStringLiteral("Spara sekvens"), fileFilter,
                                                          QStringLiteral("lampa"), suggested);
    // A cancelled file dialog gives an empty path and so false, which travels back through
    // Save_Click to saveChangesFirst and keeps the unsaved list from being replaced.
    return !path.isEmpty() && saveTo(path);
}

bool MainForm::saveTo(const QString &path)
{
    QString error;
    if (!SequenceFile::write(path, m_sequence.entries(), &error)) {
        m_services.dialogs->errorBox(error, QStringLiteral("Save sequence"));
        return false;
    }
    m_fileName = QFileInfo(path).absoluteFilePath();
    m_history.markSaved();
    return true;
}

bool MainForm::saveChangesFirst()
{
    if (!m_history.hasChanges())
        return true;
    switch (m_services.dialogs->saveChangesBox(QStringLiteral("Vill du spara ändringarna i sekvensen?"))) {
    case Dialogs::SaveChoice::Save:
        return Save_Click();
    case Dialogs::SaveChoice::Discard:
        return true;
    case Dialogs::SaveChoice::Cancel:
        break;
    }
    return false;
}

void MainForm::copySelectedEntry()
{
    const int row = selectedRow(List1);
    if (row >= 0)
        QGuiApplication::clipboard()->setText(m_sequence.entry(row));
}

void MainForm::Paste_Click()
{
    QString error;
    const std::optional<QStringList> entries = SequenceFile::parseText(QGuiApplication::clipboard()->text(), &error);
    if (!entries) {
        m_services.dialogs->errorBox(QStringLiteral("Cannot paste the clipboard's text: %1.").arg(error),
                                     QStringLiteral("Paste"));
        return;
    }
    // All or nothing: with room for 2, a paste of 3 entries is refused whole rather than cut
    // short.
    const int room = SequenceEditor::maxEntries - m_sequence.count();
    if (entries->size() > room) {
        m_services.dialogs->errorBox(
            QStringLiteral("Cannot paste %1 entries: the list has room for %2 more (it holds at most %3 entries).")
                .arg(entries->size())
                .arg(room)
                .arg(SequenceEditor::maxEntries),
            QStringLiteral("List full"));
        return;
    }
    const int row = selectedRow(List1);
    // Pasted entries follow the selected one: with row 2 selected they start at row 3. With no
    // selection row is negative, and they go at the end.
    m_sequence.insert(row < 0 ? m_sequence.count() : row + 1, *entries);
}

void MainForm::moveSelectedEntry(int by)
{
    const int row = selectedRow(List1);
    // The target goes to the model unchecked: Ctrl+Up on row 0 asks for row -1, and on a false
    // answer the selection stays put.
    if (row < 0 || !m_sequence.move(row, row + by))
        return;
    // The selection goes along with the entry, so pressing the keys again moves the same one
    // further.
    List1->setCurrentRow(row + by);
}

void MainForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainForm::dropEvent(QDropEvent *event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // The boxes that opening may show must not run inside the drag source's wait.
    QTimer::singleShot(0, this, [this, path] { openSequenceFile(path); });
}
