#include "ui/mainform.h"

#include "core/platform/dayclock.h"
#include "ui/fatal.h"
#include "ui/keyboardroutes.h"
#include "ui/menutypeahead.h"
#include "ui/sequencedelegate.h"
#include "ui/widgetdialogs.h"
#include "core/sequence/catalogue.h"
#include "core/character/logging.h"
#include "core/sequence/introduction.h"
#include "core/settings/settingsstore.h"
#include "core/sequence/sequenceentry.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolTip>

namespace {

void setColours(QWidget *w, const QColor &back, const QColor &text = QColor())
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, back);
    // A check box fills its background from the button role; for the others it would tint scroll bars.
    if (w->backgroundRole() == QPalette::Button)
        p.setColor(QPalette::Button, back);
    if (text.isValid())
        p.setColor(QPalette::WindowText, text);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Fusion draws a gradient from the palette; only a style sheet gives a face in the exact colour.
void paintButton(QPushButton *b, const QColor &face)
{
    b->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2; border-radius: 2px; }"
                       "QPushButton:hover { background-color: %3; }"
                       "QPushButton:pressed { background-color: %2; }"
                       "QPushButton:focus { border: 2px solid #000000; }")
            .arg(face.name(), face.darker(160).name(), face.lighter(112).name()));
}

// Fusion shades a group box's inside; a style sheet keeps the frame in its exact colour, with the
// caption on the border line as a frame's caption sits.
void paintFrame(QGroupBox *frame, const QColor &back, const QColor &text)
{
    setColours(frame, back, text);
    frame->setStyleSheet(
        QStringLiteral("QGroupBox { background-color: %1; border: 1px solid %2; border-radius: 2px;"
                       " margin-top: 0px; padding-top: 0px; }"
                       "QGroupBox::title { subcontrol-origin: border; subcontrol-position: top left;"
                       " left: 6px; top: -1px; padding: 0px 2px; color: %3; }")
            .arg(back.name(), back.lighter(150).name(), text.name()));
}

void setListColours(QListWidget *list, const QColor &base, const QColor &text)
{
    QPalette p = list->palette();
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, text);
    list->setPalette(p);
}

// The row the list shows as selected, -1 when none: the current row alone may be unselected.
int selectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

qint16 buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

const QString talkPrompt = QStringLiteral("What to say ???");
const QString talkTitle = QStringLiteral("Add talk");

} // namespace

MainForm::MainForm(Agent &agent, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Agent1(agent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral(" Att använda  MS Agent och skapa egna sekvenser"));
    setFixedSize(481, 369);
    setColours(this, QColor(0x00, 0x00, 0xC0));
    createControls();
    connectHandlers();
}

MainForm::~MainForm()
{
    if (Character)
        Character->setPerformingObserver({});
}

void MainForm::createControls()
{
    auto button = [](QWidget *parent, const char *name, const QString &caption, QRect geometry, QColor face) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(geometry);
        paintButton(b, face);
        return b;
    };
    auto list = [](QWidget *parent, const char *name, QRect geometry) {
        auto *l = new QListWidget(parent);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(geometry);
        l->setSortingEnabled(false);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return l;
    };

    Frame1 = new QGroupBox(QStringLiteral("Skapa sekvenser"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(8, 8, 289, 321);
    paintFrame(Frame1, QColor(0x00, 0x80, 0x80), QPalette().color(QPalette::WindowText));

    Command1 = button(Frame1, "Command1", QStringLiteral("Lägg till prat"), {8, 16, 145, 25},
                      QColor(0x80, 0x80, 0x00));
    Command2 = button(Frame1, "Command2", QStringLiteral("Lägg till animering"), {8, 48, 145, 25},
                      QColor(0x80, 0x40, 0x00));
    List1 = list(Frame1, "List1", {8, 80, 273, 134});
    setListColours(List1, QColor(0x00, 0x00, 0xFF), QColor(0xFF, 0xFF, 0x00));
    List1->setItemDelegate(new SequenceDelegate(
        [this](int row) {
            return (row == performingRow() ? SequenceDelegate::Performing : 0) |
                   (row == EditListIndex ? SequenceDelegate::PendingEdit : 0);
        },
        List1));
    Killpart = button(Frame1, "Killpart", QStringLiteral("Avlägsna från listan"), {8, 224, 145, 25},
                      QColor(0xC0, 0x00, 0x00));
    ClearList = button(Frame1, "ClearList", QStringLiteral("Rensa allt från listan"), {8, 256, 145, 25},
                       QColor(0xFF, 0xFF, 0xFF));
    Playlist = button(Frame1, "Playlist", QStringLiteral("Spela listan"), {8, 288, 145, 25},
                      QColor(0xC0, 0xC0, 0xFF));

    Frame2 = new QGroupBox(QStringLiteral("Animeringsnamnen"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(304, 8, 169, 321);
    paintFrame(Frame2, QColor(0x00, 0x80, 0x00), QColor(0xFF, 0xFF, 0x00));
    List2 = list(Frame2, "List2", {8, 24, 153, 290});
    setListColours(List2, QColor(0x00, 0x00, 0xFF), QColor(0xFF, 0xFF, 0x00));
    List2->addItems(Catalogue::names());
    const QStringList descriptions = Catalogue::descriptions();
    for (int i = 0; i < List2->count(); ++i)
        List2->item(i)->setData(Qt::AccessibleDescriptionRole, descriptions.value(i));

    Infolist = list(this, "Infolist", {464, 8, 81, 30});
    Infolist->addItems(Catalogue::descriptions());
    Infolist->setFocusPolicy(Qt::NoFocus);
    Infolist->hide();

    Check1 = new QCheckBox(QStringLiteral("Visa introduktion när programmet startar."), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(8, 336, 289, 25);
    setColours(Check1, QColor(0x00, 0x00, 0xC0), QColor(0xFF, 0xFF, 0x00));

    ExitMe = button(this, "ExitMe", QStringLiteral("Avsluta"), {392, 336, 57, 25}, QColor(0xFF, 0x00, 0x00));

    // Screen readers name each control by its caption; a list by what it holds.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{Command1, Command2, Killpart,
                                                                       ClearList, Playlist, Check1, ExitMe})
        b->setAccessibleName(b->text());
    Frame1->setAccessibleName(Frame1->title());
    Frame2->setAccessibleName(Frame2->title());
    List1->setAccessibleName(QStringLiteral("Sekvensen"));
    List2->setAccessibleName(Frame2->title());
    Infolist->setAccessibleName(QStringLiteral("Animeringarnas beskrivningar"));

    Frame1->setFocusPolicy(Qt::NoFocus);
    Frame2->setFocusPolicy(Qt::NoFocus);
    QWidget *order[] = {Command1, Command2, Killpart, ClearList, Playlist, List1, List2, Check1, ExitMe};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    REG = new QMenu(this);
    REG->setObjectName(QStringLiteral("REG"));
    mnuEdit = REG->addAction(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuCopy = REG->addAction(QStringLiteral("&Copy"));
    mnuCopy->setObjectName(QStringLiteral("mnuCopy"));

    Ani = new QMenu(this);
    Ani->setObjectName(QStringLiteral("Ani"));
    for (int i = 0; i < Catalogue::count(); ++i) {
        QAction *item = Ani->addAction(QString());
        item->setObjectName(QStringLiteral("L1(%1)").arg(i));
        m_L1.append(item);
    }
    new MenuTypeAhead(Ani);
}

void MainForm::Form_Load()
{
    // Read before the genie appears, so that a fault's box does not stand beside his greeting.
    SettingsStore settings;
    const std::optional<QString> load =
        settings.read(SettingsStore::applicationName(), Introduction::sectionRead(), Introduction::key(),
                      Introduction::settingText(true));
    if (!load)
        fatal(settings.errorString());

    Agent1.Characters().Load(QStringLiteral("Genie"), characterFile);
    Character = Agent1.Characters().Item(QStringLiteral("Genie"));
    Character->setPerformingObserver([this](quint64 id) { performing(id); });
    Character->setLanguageID(1033);
    Character->Show();
    Character->Play(QStringLiteral("Greet"));
    Character->Speak(QStringLiteral("Hallo, and wellcome, to the, How, to use, MS, Agent. By Tovebrand."));
    Character->setLeft(250);
    Character->setTop(250);

    m_starting = true;
    Loadintro(*load);
    m_starting = false;

    const int n = List2->count();
    for (int i = 0; i < n; ++i)
        L1(i)->setText(List2->item(i)->text());
}

void MainForm::centreOnScreen()
{
    const QScreen *s = screen();
    if (!s)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    // A move of a window that is up, even to where it is, has the display server copy it.
    if (frame.topLeft() != frameGeometry().topLeft())
        move(frame.topLeft());
}

void MainForm::connectHandlers()
{
    m_ownDialogs = std::make_unique<WidgetDialogs>(this);
    m_dialogs = m_ownDialogs.get();
    m_ownClock = std::make_unique<SystemDayClock>();
    m_clock = m_ownClock.get();
    m_eventWait = &PauseLoop::waitForEvents;
    // Only ExitMe_Click and the close box end the program; closing the last window must not
    // quit on its own, which would also take the genie off the screen during the farewell.
    setAttribute(Qt::WA_QuitOnClose, false);

    // toggled, not clicked: the program's own change of the box must reach the handler too.
    connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });
    connect(Playlist, &QPushButton::clicked, this, [this] { Playlist_Click(); });
    List1->viewport()->installEventFilter(this);
    connect(List2, &QListWidget::clicked, this, [this] { List2_Click(); });
    connect(List2, &QListWidget::doubleClicked, this, [this] { List2_DblClick(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    for (int i = 0; i < L1Count(); ++i)
        connect(L1(i), &QAction::triggered, this, [this, i] { L1_Click(qint16(i)); });
    connect(Killpart, &QPushButton::clicked, this, [this] { KillPart_Click(); });
    connect(ClearList, &QPushButton::clicked, this, [this] { ClearList_Click(); });
    connect(mnuEdit, &QAction::triggered, this, [this] { mnuEdit_Click(); });
    connect(mnuCopy, &QAction::triggered, this, [this] { copySelectedEntry(); });
    connect(ExitMe, &QPushButton::clicked, this, [this] { ExitMe_Click(); });

    KeyboardRoutes::Handlers keys;
    keys.performSelected = [this] { List1_MouseDown(1, 0, 0, 0); };
    keys.sequenceMenu = [this](const QPoint &at) { REG->exec(at); };
    keys.preview = [this] { List2_DblClick(); };
    keys.describe = [this] { describeByKey(); };
    m_keys = new KeyboardRoutes(List1, List2, Command2, std::move(keys), this);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { stopGenie(); });
}

void MainForm::setDialogs(Dialogs *dialogs)
{
    m_dialogs = dialogs;
}

void MainForm::setDayClock(const DayClock *clock)
{
    m_clock = clock;
}

void MainForm::setEventWait(PauseLoop::EventWait wait)
{
    m_eventWait = std::move(wait);
}

bool MainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != List1->viewport() || event->type() != QEvent::MouseButtonPress || m_forwardingPress)
        return QWidget::eventFilter(watched, event);
    // The list moves its selection to the pressed row first, so a left press performs the entry
    // under the pointer rather than the one selected before.
    auto *press = static_cast<QMouseEvent *>(event);
    const qint16 button = buttonCode(press->button());
    const QPointF at = press->position();
    m_forwardingPress = true;
    QCoreApplication::sendEvent(watched, event);
    m_forwardingPress = false;
    List1_MouseDown(button, 0, int(at.x()), int(at.y()));
    return true;
}

void MainForm::Loadintro(const QString &Load)
{
    if (!Introduction::isOn(Load)) {
        Check1->setChecked(false);
        return;
    }
    // Check1_Click runs inside this call and stores "True" before the introduction is queued.
    Check1->setChecked(true);
    Introduction::queueScript(*Character);
    List1->addItems(Introduction::demonstrationSequence());
}

void MainForm::Check1_Click()
{
    SettingsStore settings;
    if (!settings.write(SettingsStore::applicationName(), Introduction::sectionWritten(), Introduction::key(),
                        Introduction::settingText(Check1->isChecked()))) {
        // Lampa runs as well with the setting unsaved; only the next start may differ.
        if (m_starting) {
            qCWarning(lcSettings).noquote() << settings.errorString();
            return;
        }
        fatal(settings.errorString());
    }
}

void MainForm::Playlist_Click()
{
    const int n = List1->count();
    for (int i = 0; i < n; ++i)
        perform(i);
}

void MainForm::perform(int row)
{
    const AgentRequest request = SequenceEntry::perform(List1->item(row)->text(), *Character);
    if (request.id == 0)
        return;
    m_queuedEntries.insert(request.id, QPersistentModelIndex(List1->model()->index(row, 0)));
    // A character with nothing to do starts the request before it returns.
    if (request.id == m_startedId)
        performing(request.id);
}

void MainForm::performing(quint64 id)
{
    m_startedId = id;
    m_performing = m_queuedEntries.take(id);
    // Ids only grow: the ones below were performed, or dropped by a Stop.
    for (auto it = m_queuedEntries.begin(); it != m_queuedEntries.end();)
        it = it.key() < id ? m_queuedEntries.erase(it) : std::next(it);
    List1->viewport()->update();
}

int MainForm::performingRow() const
{
    return m_performing.isValid() ? m_performing.row() : -1;
}

void MainForm::List1_MouseDown(qint16 Button, qint16, int, int)
{
    if (Button == 1) {
        const int row = selectedRow(List1);
        if (row >= 0)
            perform(row);
    } else if (Button == 2) {
        REG->exec(QCursor::pos());
    }
}

void MainForm::List2_Click()
{
    const int row = selectedRow(List2);
    if (row >= 0)
        List2->setToolTip(Infolist->item(row)->text());
}

void MainForm::describeByKey()
{
    List2_Click();
    const int row = selectedRow(List2);
    if (row < 0)
        return;
    // No pointer rests on the list to bring the tooltip up: show it at the row.
    const QRect at = List2->visualItemRect(List2->item(row));
    QToolTip::showText(List2->viewport()->mapToGlobal(at.bottomLeft()), List2->toolTip(), List2->viewport(), at);
}

void MainForm::List2_DblClick()
{
    const int row = selectedRow(List2);
    if (row < 0)
        return;
    Character->Stop();
    Character->Play(List2->item(row)->text());
}

bool MainForm::listIsFull()
{
    if (List1->count() < maxEntries)
        return false;
    m_dialogs->errorBox(QStringLiteral("The list is full: it holds at most %1 entries.").arg(maxEntries),
                        QStringLiteral("List full"));
    return true;
}

void MainForm::talkError()
{
    m_dialogs->errorBox(QStringLiteral("The Character must say somethink"), QStringLiteral("Talk error"));
}

void MainForm::Command1_Click()
{
    if (listIsFull())
        return;
    const QString words = m_dialogs->inputBox(talkPrompt, talkTitle, QString());
    if (words.isEmpty())
        talkError();
    else
        addEntry(SequenceEntry::talk(words));
}

void MainForm::addEntry(const QString &entry)
{
    List1->addItem(entry);
    List1->scrollToItem(List1->item(List1->count() - 1));
}

void MainForm::Command2_Click()
{
    Ani->exec(m_keys->menuPlace());
}

void MainForm::L1_Click(qint16 Index)
{
    const QString entry = SequenceEntry::play(L1(Index)->text());
    // A pending position that entries were removed from under names no entry: append instead.
    if (EditListIndex >= 0 && EditListIndex < List1->count())
        List1->item(EditListIndex)->setText(entry);
    else if (!listIsFull())
        addEntry(entry);
    EditListIndex = -1;
    List1->viewport()->update();
}

void MainForm::KillPart_Click()
{
    const int row = selectedRow(List1);
    if (row < 0) {
        m_dialogs->informationBox(QStringLiteral("You must first select somethink to remove"),
                                  QStringLiteral("Nothing to remove"));
        return;
    }
    delete List1->takeItem(row);
}

void MainForm::ClearList_Click()
{
    List1->clear();
}

void MainForm::mnuEdit_Click()
{
    int row = selectedRow(List1);
    if (row < 0)
        return;
    if (!m_dialogs->confirmBox(QStringLiteral("Do want to edit ") + List1->item(row)->text(),
                               QStringLiteral("Edit seequens")))
        return;
    row = selectedRow(List1);
    if (row < 0)
        return;
    switch (SequenceEntry::kind(List1->item(row)->text())) {
    case SequenceEntry::Kind::Talk: {
        // The old words, all selected: a small change is a small edit.
        const QString words =
            m_dialogs->inputBox(talkPrompt, talkTitle, SequenceEntry::payload(List1->item(row)->text()));
        row = selectedRow(List1);
        if (words.isEmpty())
            talkError();
        else if (row >= 0)
            List1->item(row)->setText(SequenceEntry::talk(words));
        break;
    }
    case SequenceEntry::Kind::Play:
        m_dialogs->noteBox(QStringLiteral("To change the animation, please click [add animation]\n"
                                          "and let the one you want to change be highligthed"));
        EditListIndex = qint16(selectedRow(List1));
        List1->viewport()->update();
        break;
    case SequenceEntry::Kind::None:
        break;
    }
}

void MainForm::copySelectedEntry()
{
    const int row = selectedRow(List1);
    if (row >= 0)
        QGuiApplication::clipboard()->setText(List1->item(row)->text());
}

void MainForm::stopGenie()
{
    if (Character)
        Character->Stop();
}

void MainForm::ExitMe_Click()
{
    Character->Speak(QStringLiteral("Have a nice day, do not be foolish like Kalmbo !"));
    Character->Play(QStringLiteral("Congratulate"));
    Character->Play(QStringLiteral("Congratulate_2"));
    Character->Play(QStringLiteral("Pleased"));
    ++m_exitsUnderWay;
    Pause(10);
    // A later press has ended the program while this one waited: it never resumes.
    if (m_ending)
        return;
    close();
    endProgram();
}

void MainForm::Pause(double seconds)
{
    PauseLoop::run(seconds, *m_clock, m_eventWait, [this] { return m_ending; });
}

void MainForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    // During the farewell only the window goes; the pause still ends the program when it runs out.
    if (m_exitsUnderWay == 0 && !m_ending)
        endProgram();
}

void MainForm::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_paintedOnce) {
        m_paintedOnce = true;
        qCDebug(lcTiming) << "MainForm exposed";
        Q_EMIT firstPainted();
    }
}

void MainForm::endProgram()
{
    m_ending = true;
    // A hidden, disabled window takes no more input, so no handler runs after this.
    setEnabled(false);
    hide();
    QCoreApplication::exit(0);
    Q_EMIT programEnded();
}
