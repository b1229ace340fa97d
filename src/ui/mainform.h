// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/character/agent.h"
#include "core/sequence/sequenceeditor.h"
#include "core/sequence/sequencehistory.h"
#include "ui/mainformservices.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QVector>
#include <QWidget>

class KeyboardRoutes;
class QAction;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;

// The program's one window: it lays out the sequence editor, the animation catalogue and the exit
// button, and routes their events to handlers that read the controls, ask the sequence model or
// the character, and show the result. The sequence's rules live in SequenceEditor, the genie's
// drawing, queue and voice behind the Agent.
class MainForm : public QWidget
{
    Q_OBJECT

public:
    explicit MainForm(const MainFormServices &services, QWidget *parent = nullptr);
    ~MainForm() override;

    // Runs once after construction, before the window is shown. Throws AgentError when the
    // character cannot be loaded.
    void Form_Load();

    // Places the window in the middle of its screen, frame included.
    void centreOnScreen();
    // Where the keyboard starts: "Lägg till prat".
    void focusFirstControl();

    // The handlers, each reached from its control's event.
    void Check1_Click();
    void Playlist_Click();
    void List1_MouseDown(qint16 Button, qint16 Shift, int x, int Y);
    void List2_Click();
    void List2_DblClick();
    void Command1_Click();
    void Command2_Click();
    void L1_Click(qint16 Index);
    void KillPart_Click();
    void ClearList_Click();
    void mnuEdit_Click();
    void ExitMe_Click();

    // The selected entry's line to the clipboard, as "&Copy" does; no request, no change to the
    // pending edit. Nothing when no entry is selected.
    void copySelectedEntry();
    // Escape: the genie stops, as before a preview.
    void stopGenie();
    // The row of the entry the genie is performing now, -1 when none is (or it was removed).
    int performingRow() const;

    // The character Form_Load asks for, by file name.
    static inline const QString characterFile = QStringLiteral("Genie.acs");

    // A sequence file in place of the list, once the user has had the chance to save changes.
    // False, with the list as it was, when the file is refused or the user cancels.
    bool openSequenceFile(const QString &path);

    SequenceEditor &sequence() { return m_sequence; }
    SequenceHistory &history() { return m_history; }
    AgentCharacter *character() const { return Character; }

Q_SIGNALS:
    // The program ends now: the window has gone and no handler runs any more.
    void programEnded();
    // The window has been drawn for the first time.
    void firstPainted();
    // The settings could not be read or written; the program cannot go on. The handler that met
    // the fault has stopped where it was.
    void failed(const QString &message);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createControls();
    void connectHandlers();
    void followSequence();
    void Loadintro(const QString &Load);
    void Pause(double seconds);
    void endProgram();
    void listFull();
    void fail(const QString &message);
    void talkError();
    // Remembers which rows the requests were queued for, to mark each as it is performed.
    void track(const QList<AgentRequest> &requests, const QList<int> &rows);
    void performing(quint64 id);
    void describeByKey();
    void showLastEntry();

    // Keeping and editing the sequence as a whole: files, the clipboard, moves, undo.
    void createEditingActions();
    void Open_Click();
    bool Save_Click();
    bool SaveAs_Click();
    bool saveTo(const QString &path);
    // Asks to save when the list differs from the one opened or saved; false when the user cancels.
    bool saveChangesFirst();
    void Paste_Click();
    void moveSelectedEntry(int by);

    // The controls keep the names the window has always used.
    QGroupBox *Frame1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QListWidget *List1 = nullptr;
    QPushButton *Killpart = nullptr;
    QPushButton *ClearList = nullptr;
    QPushButton *Playlist = nullptr;
    QGroupBox *Frame2 = nullptr;
    QListWidget *List2 = nullptr;
    QListWidget *Infolist = nullptr;
    QCheckBox *Check1 = nullptr;
    QPushButton *ExitMe = nullptr;
    QMenu *REG = nullptr;
    QAction *mnuEdit = nullptr;
    QAction *mnuCopy = nullptr;
    QMenu *Ani = nullptr;
    QVector<QAction *> L1;

    MainFormServices m_services;
    Agent &Agent1;
    AgentCharacter *Character = nullptr;
    SequenceEditor m_sequence;
    SequenceHistory m_history{m_sequence};
    // The file the list was last opened from or saved to; empty before either.
    QString m_fileName;
    // Once the farewell has begun, closing the window no longer ends the program at once.
    bool m_farewellBegun = false;
    bool m_ending = false;
    bool m_failed = false;
    bool m_forwardingPress = false;
    bool m_paintedOnce = false;
    bool m_starting = false; // Form_Load applies the stored setting
    KeyboardRoutes *m_keys = nullptr;
    // The entries whose requests are queued, by request id, until each is performed.
    QHash<quint64, QPersistentModelIndex> m_queuedEntries;
    // Entries of requests a Stop dropped, let go a slice at a time (see performing()).
    QHash<quint64, QPersistentModelIndex> m_droppedEntries;
    QTimer *m_dropTimer = nullptr;
    QPersistentModelIndex m_performing;
    quint64 m_startedId = 0;
};
