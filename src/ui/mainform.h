#pragma once

#include "core/platform/pauseloop.h"
#include "core/character/agent.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QVector>
#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QMenu;
class QPushButton;
class DayClock;
class Dialogs;
class KeyboardRoutes;

// The program's one window: the sequence editor, the animation catalogue and the exit button, and
// the character service it talks to. It builds the controls and routes their events to handlers;
// the character's drawing, queue and voice live behind Agent1.
class MainForm : public QWidget
{
    Q_OBJECT

public:
    explicit MainForm(Agent &agent, QWidget *parent = nullptr);
    ~MainForm() override;

    // Runs once after construction, before the window is shown. Throws AgentError when the
    // character cannot be loaded.
    void Form_Load();

    // Places the window in the middle of its screen, frame included.
    void centreOnScreen();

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

    // What the handlers lean on, replaceable by tests: the boxes they show, and the clock and
    // the event wait of the farewell's pause.
    void setDialogs(Dialogs *dialogs);
    void setDayClock(const DayClock *clock);
    void setEventWait(PauseLoop::EventWait wait);

    // The character Form_Load asks for, by file name.
    static inline const QString characterFile = QStringLiteral("Genie.acs");

    // The sequence holds no more entries than a 16-bit position can reach.
    static constexpr int maxEntries = 32767;

    QAction *L1(int index) const { return m_L1.at(index); }
    int L1Count() const { return int(m_L1.size()); }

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

    Agent &Agent1;
    AgentCharacter *Character = nullptr;
    qint16 EditListIndex = -1;

Q_SIGNALS:
    // The program ends now: the window has gone and no handler runs any more.
    void programEnded();
    // The window has been drawn for the first time.
    void firstPainted();

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void connectHandlers();
    void Loadintro(const QString &Load);
    void Pause(double seconds);
    void endProgram();
    bool listIsFull();
    void talkError();
    void addEntry(const QString &entry);
    void perform(int row);
    void performing(quint64 id);
    void describeByKey();

    QVector<QAction *> m_L1;
    std::unique_ptr<Dialogs> m_ownDialogs;
    Dialogs *m_dialogs = nullptr;
    std::unique_ptr<DayClock> m_ownClock;
    const DayClock *m_clock = nullptr;
    PauseLoop::EventWait m_eventWait;
    int m_exitsUnderWay = 0;
    bool m_ending = false;
    bool m_forwardingPress = false;
    bool m_paintedOnce = false;
    bool m_starting = false; // Form_Load applies the stored setting
    KeyboardRoutes *m_keys = nullptr;
    // The entries whose requests are queued, by request id, until each is performed.
    QHash<quint64, QPersistentModelIndex> m_queuedEntries;
    QPersistentModelIndex m_performing;
    quint64 m_startedId = 0;
};
