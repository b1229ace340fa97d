/*
 * Builds the fixed-size main window and starts the character that goes with it. The constructor
 * creates the controls and both menus, leaving one blank menu action per catalogue entry.
 * Form_Load has to follow: it loads the character, starts the greeting and copies the animation
 * names from List2 into those blank actions. List2 and the actions are both filled in catalogue
 * order, so one index means the same animation in each. Closing the window also ends the
 * application's event loop.
 */
#include "mainform.h"

#include "catalogue/catalogue.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

namespace {

void setColours(QWidget *w, const QColor &back, const QColor &text = QColor())
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, back);
    // A check box fills its background from the button role; for the others it would tint scroll bars.
    if (w->backgroundRole() == QPalette::Button)
        p.setColor(QPalette::Button, back);
    // The default argument is an invalid QColor, so a caller that passes no text colour keeps the
    // one the widget already has.
    if (text.isValid())
        p.setColor(QPalette::WindowText, text);
    w->setPalette(p);
    // A child widget normally lets its parent show through; without auto-fill the Window colour
    // set above would not be painted.
    w->setAutoFillBackground(true);
}

// Fusion draws a gradient from the palette; only a style sheet gives a face in the exact colour.
void paintButton(QPushButton *b, const QColor &face)
{
    // %2 serves both the border and the pressed face, so the two always match. darker(160) divides
    // the brightness by 1.6: a face of #c00000 has 192 / 1.6 = 120, which gives #780000.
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
    // The border is derived from the background: lighter(150) multiplies the brightness by 1.5, so
    // #008080 gets a border of #00c0c0.
    frame->setStyleSheet(
        QStringLiteral("QGroupBox { background-color: %1; border: 1px solid %2; border-radius: 2px;"
                       " margin-top: 0px; padding-top: 0px; }"
                       "QGroupBox::title { subcontrol-origin: border; subcontrol-position: top left;"
                       " left: 6px; top: -1px; padding: 0px 2px; color: %3; }")
            .arg(back.name(), back.lighter(150).name(), text.name()));
}

// Item views paint their rows with Base and Text, not with the Window and WindowText roles that
// setColours changes.
void setListColours(QListWidget *list, const QColor &base, const QColor &text)
{
    QPalette p = list->palette();
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, text);
    list->setPalette(p);
}

} // namespace

// CustomizeWindowHint drops the default title bar buttons, so only the title and the close button
// asked for here remain. The agent is kept by reference and must outlive the window; main declares
// it first for that reason to hold.
MainForm::MainForm(Agent &agent, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Agent1(agent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral(" Att använda  MS Agent och skapa egna sekvenser"));
    // There is no layout: the controls sit at fixed coordinates worked out for this size. Frame2,
    // for example, ends at 304 + 169 = 473, which leaves a margin of 8.
    setFixedSize(481, 369);
    setColours(this, QColor(0x00, 0x00, 0xC0));
    createControls();
}

// The controls and menus have this window or one of its frames as parent, so Qt deletes them along
// with it.
MainForm::~MainForm() = default;

// Called once, from the constructor. Until it has run the control pointers are null, and a second
// call would build a second set on top of the first.
void MainForm::createControls()
{
    // The geometry is relative to the parent: Command1 at (8, 16) inside Frame1, itself at (8, 8),
    // appears at (16, 24) in the window.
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
        // Rows must stay in insertion order, because Form_Load matches rows to menu actions by
        // index.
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

    // Holds the descriptions as data and is hidden below. Its right edge, 464 + 81 = 545, lies
    // beyond the 481 pixel window.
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
    // Each call links one control to the one before it, so the loop starts at 1. The order differs
    // from creation order: List1 is built before Killpart but is reached after Playlist.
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
    // The actions get their text later, in Form_Load. Position i in m_L1 is catalogue entry i,
    // which is what L1(i) returns; the menu owns the actions and the vector only points to them.
    for (int i = 0; i < Catalogue::count(); ++i) {
        QAction *item = Ani->addAction(QString());
        item->setObjectName(QStringLiteral("L1(%1)").arg(i));
        m_L1.append(item);
    }
}

// The name given to Load and the one given to Item must match. Character stays null until Item has
// returned, so code that uses it has to run after this method.
void MainForm::Form_Load()
{
    Agent1.Characters().Load(QStringLiteral("Genie"), QStringLiteral("Genie.acs"));
    Character = Agent1.Characters().Item(QStringLiteral("Genie"));
    Character->setLanguageID(1033);
    Character->Show();
    Character->Play(QStringLiteral("Greet"));
    Character->Speak(QStringLiteral("Hallo, and wellcome, to the, How, to use, MS, Agent. By Tovebrand."));
    Character->setLeft(250);
    Character->setTop(250);

    // The show-introduction setting and the introduction go here, before the menu is filled.

    const int n = List2->count();
    // L1 reads with QVector::at, which requires a valid index, so List2 must not have more rows
    // than there are catalogue actions.
    for (int i = 0; i < n; ++i)
        L1(i)->setText(List2->item(i)->text());
}

void MainForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The genie's windows stay shown, and Qt would count them as reasons to keep running.
    QCoreApplication::quit();
}

void MainForm::centreOnScreen()
{
    // Without a screen there is nothing to centre on, and the window stays where it is.
    const QScreen *s = screen();
    if (!s)
        return;
    // move() places the outer frame, so the frame's rectangle is centred rather than the client
    // area. With 1920x1080 available and a 481x400 frame, the centre is (959, 539) and the top
    // left becomes (719, 340).
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
}
