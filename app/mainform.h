#pragma once

#include "character/agent.h"

#include <QVector>
#include <QWidget>

class QAction;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QMenu;
class QPushButton;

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

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    QVector<QAction *> m_L1;
};
