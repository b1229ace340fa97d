// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/bus/busnames.h"
#include "core/bus/busservice.h"
#include "core/sequence/catalogue.h"
#include "ui/characterbus.h"
#include "ui/stage.h"
#include "support/logcapture.h"
#include "support/manualgenie.h"
#include "support/privatebus.h"

#include <QDBusMessage>
#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

// Lampa's object on a bus of the test's own, in front of the real genie on a manual clock: what
// each call answers, what it queues, and what the signals say about it.
class TestBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void calls_data();
    void calls();
    void requestSignalsInOrder();
    void stopDropsBusAndWindowRequestsAlike_data();
    void stopDropsBusAndWindowRequestsAlike();
    void waitingBusRequestsAreBounded();
    void moveToPlacesTheWindow();
    void hideAndShow();
    void activateAndOpenGoToTheWindow_data();
    void activateAndOpenGoToTheWindow();
    void introspectionIsTheInstalledDescription();

private:
    // One daemon serves every test in this class. Each test makes its own ServedGenie on it, which
    // gives the service name back when it goes out of scope.
    std::unique_ptr<PrivateBus> m_bus;
};

// Records the signals a caller hears, as "started <id>" and "ended <id> <how>".
class Heard : public QObject
{
    Q_OBJECT

public:
    // Signals arrive through the event loop, so lines grows only while a blocking call or a QTRY_
    // macro lets events run, never in the middle of plain test code.
    explicit Heard(QDBusConnection &c)
    {
        // These connections are made by text, so the slot's parameters have to agree with the
        // signal's D-Bus signature: uint for the id here, uint and QString below.
        c.connect(BusNames::service, BusNames::path, BusNames::character, QStringLiteral("RequestStarted"), this,
                  SLOT(started(uint)));
        c.connect(BusNames::service, BusNames::path, BusNames::character, QStringLiteral("RequestEnded"), this,
                  SLOT(ended(uint, QString)));
    }
    QStringList lines;
    // The lines about request `first` and later ones: the signals of earlier ones may still be on their way.
    QStringList since(uint first) const
    {
        // The id is the second word of both kinds of line. With first = 5, "ended 4 done" is left
        // out while "started 5" and "ended 6 dropped" are kept, in the order they were heard.
        QStringList out;
        for (const QString &l : lines)
            if (l.section(QLatin1Char(' '), 1, 1).toUInt() >= first)
                out << l;
        return out;
    }

private Q_SLOTS:
    void started(uint id) { lines << QStringLiteral("started %1").arg(id); }
    void ended(uint id, const QString &how) { lines << QStringLiteral("ended %1 %2").arg(id).arg(how); }
};

// The service on one connection, a caller on another.
struct ServedGenie
{
    // The server's name raises the counter and the client's name then reads it, which works
    // because server is declared before client. The first instance gets "server1" and "client1",
    // the next "server2" and "client2".
    explicit ServedGenie(PrivateBus &bus)
        : server(bus.connect(QStringLiteral("server%1").arg(++s_count))),
          client(bus.connect(QStringLiteral("client%1").arg(s_count)))
    {
        // The name is claimed last, so whoever sees it on the bus finds an object already exported
        // there with a genie behind it.
        CharacterBus::serve(service, *genie.c);
        service.exportOn(server);
        server.registerService(BusNames::service);
    }
    // This body runs before the members are destroyed, so the name and the object are withdrawn
    // while the service and its genie still exist. The bus lives on, and the next instance
    // registers the same name and path.
    ~ServedGenie()
    {
        server.unregisterService(BusNames::service);
        server.unregisterObject(BusNames::path);
    }

    // A refusal comes back as a message of type ErrorMessage, so callers must look at the type or
    // the error name before they use the arguments.
    QDBusMessage call(const QString &method, const QVariantList &arguments = {},
                      const QString &interface = BusNames::character)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(BusNames::service, BusNames::path, interface, method);
        m.setArguments(arguments);
        // The service answers from this same thread: the call must let the event loop run.
        return client.call(m, QDBus::BlockWithGui);
    }
    // Zero stands for failure, both for an error reply and for a reply without a number. Tests can
    // therefore check acceptance with "> 0", since accepted requests have ids above zero.
    uint request(const QString &method, const QVariantList &arguments = {})
    {
        const QDBusMessage reply = call(method, arguments);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toUInt() : 0;
    }

    // The order of declaration matters: members are destroyed from the last to the first, so the
    // connections go before the service, and the service before the genie it was attached to.
    ManualGenie genie;
    BusService service;
    QDBusConnection server;
    QDBusConnection client;
    // Shared by all instances, so connection names are not used twice within one run of the
    // program.
    static inline int s_count = 0;
};

void TestBus::initTestCase()
{
    m_bus = std::make_unique<PrivateBus>();
    // A failure here keeps QtTest from running the test functions, none of which could do anything
    // without a bus.
    QVERIFY2(m_bus->isUp(), "dbus-daemon did not start (Debian package dbus-daemon)");
}

void TestBus::calls_data()
{
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("error");  // empty: answered with a request id
    QTest::addColumn<QString>("logged"); // the request log's line, or what the error's message names

    const QString c = BusNames::character, app = BusNames::application;
    // Exactly the longest text that Speak accepts. The row "speak one too many" adds a single
    // letter to it and is refused.
    const QString thousand(1000, QLatin1Char('x'));
    QString smiles;
    // This character lies outside the basic plane and takes two UTF-16 units, so the string has a
    // size() of 2000 but 1000 characters. The row would fail if the limit were checked against
    // size().
    for (int i = 0; i < 1000; ++i)
        smiles += QStringLiteral("\U0001F600");

    QTest::newRow("speak") << c << "Speak" << QVariantList{"Hello there"} << "" << "Speak \"Hello there\"";
    QTest::newRow("speak the longest") << c << "Speak" << QVariantList{thousand} << ""
                                       << QStringLiteral("Speak \"%1\"").arg(thousand);
    QTest::newRow("speak 1000 characters of 2000 UTF-16 units")
        << c << "Speak" << QVariantList{smiles} << "" << QStringLiteral("Speak \"%1\"").arg(smiles);
    QTest::newRow("speak one too many") << c << "Speak" << QVariantList{QString(thousand + QLatin1Char('y'))} << BusNames::tooLong
                                        << "1000 characters";
    // 1 << 20 is 1048576 letters, far past the limit: the answer has to be the same error as for
    // one letter too many.
    QTest::newRow("speak a megabyte") << c << "Speak" << QVariantList{QString(1 << 20, QLatin1Char('x'))}
                                      << BusNames::tooLong << "1000 characters";
    QTest::newRow("speak nothing") << c << "Speak" << QVariantList{""} << BusNames::emptyText << "empty";
    // The no-break space U+00A0 counts as blank too, next to the ordinary space, the tab and the
    // line feed.
    QTest::newRow("speak blanks") << c << "Speak" << QVariantList{" \t\n\u00a0 "} << BusNames::emptyText << "blank";
    // An int is sent with signature "i", which fits no Speak that takes a string. The expected
    // error is therefore D-Bus's standard one for an unknown method and not one from BusNames.
    QTest::newRow("speak a number") << c << "Speak" << QVariantList{42}
                                    << "org.freedesktop.DBus.Error.UnknownMethod" << "Speak";
    QTest::newRow("play") << c << "Play" << QVariantList{"Congratulate"} << "" << "Play \"Congratulate\"";
    // Names match whatever their case, but the log keeps the caller's spelling, so the expected
    // line is not turned into the catalogue's form.
    QTest::newRow("play in any case") << c << "Play" << QVariantList{"cONGRATULATE"} << ""
                                      << "Play \"cONGRATULATE\"";
    QTest::newRow("play unknown") << c << "Play" << QVariantList{"Moonwalk"} << BusNames::unknownAnimation
                                  << "\"Moonwalk\"";
    // An empty name gets no error of its own. It counts as one more unknown animation, and the
    // message shows it as an empty pair of quotes.
    QTest::newRow("play nothing") << c << "Play" << QVariantList{""} << BusNames::unknownAnimation << "\"\"";
    QTest::newRow("show") << c << "Show" << QVariantList{} << "" << "Show";
    QTest::newRow("hide") << c << "Hide" << QVariantList{} << "" << "Hide";
    QTest::newRow("move") << c << "MoveTo" << QVariantList{100, 200} << "" << "MoveTo 100 200";
    // Both ends of the signed 16-bit range are still accepted. The two rows after this one go a
    // single step past it, 32768 across and -32769 down, so each coordinate is checked separately.
    QTest::newRow("move to the corners of 16 bits") << c << "MoveTo" << QVariantList{-32768, 32767} << ""
                                                    << "MoveTo -32768 32767";
    QTest::newRow("move beyond 16 bits across") << c << "MoveTo" << QVariantList{32768, 0} << BusNames::invalidArgs
                                                << "32768, 0";
    QTest::newRow("move beyond 16 bits down") << c << "MoveTo" << QVariantList{0, -32769} << BusNames::invalidArgs
                                              << "0, -32769";
    // calls() sets no open handler, so even a well-formed Open is turned down. The rows of
    // activateAndOpenGoToTheWindow() cover the same method with a handler in place.
    QTest::newRow("open, with no window to open in")
        << app << "Open" << QVariantList{QStringList{"file:///tmp/a.lampa"}, QVariantMap()} << BusNames::notSupported
        << "no window";
    QTest::newRow("an action") << app << "ActivateAction" << QVariantList{"quit", QVariantList(), QVariantMap()}
                               << BusNames::notSupported << "\"quit\"";
}

void TestBus::calls()
{
    QFETCH(QString, interface);
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, error);
    QFETCH(QString, logged);

    ServedGenie served(*m_bus);
    // Capturing starts after the service is set up, so the exact comparison with a single line
    // below concerns this call and nothing before it.
    LogCapture log;
    const QDBusMessage reply = served.call(method, arguments, interface);
    if (error.isEmpty()) {
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QVERIFY(reply.arguments().value(0).toUInt() > 0);
        QCOMPARE(log.lines("lampa.character.requests"), QStringList{logged});
        // Only the first queue line is compared, because an accepted request starts at once on an
        // idle genie. It carries the same text as the request log behind "start ".
        QCOMPARE(log.lines("lampa.character.queue").value(0), QStringLiteral("start ") + logged);
    } else {
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), error);
        QVERIFY2(reply.errorMessage().contains(logged), qPrintable(reply.errorMessage()));
        // A refused call must leave no trace: no line in the request log, and nothing handed to
        // the performer.
        QCOMPARE(log.lines("lampa.character.requests"), QStringList());
        QVERIFY(!served.genie.c->performer().isBusy());
    }
}

void TestBus::requestSignalsInOrder()
{
    ServedGenie served(*m_bus);
    Heard heard(served.client);
    const uint shown = served.request(QStringLiteral("Show"));
    const uint played = served.request(QStringLiteral("Play"), {QStringLiteral("Acknowledge")});
    const uint said = served.request(QStringLiteral("Speak"), {QStringLiteral("Done.")});
    // Ids rise in the order the requests were accepted, which Heard::since() relies on. The first
    // comparison also rules out the zero that request() returns for a refusal.
    QVERIFY(shown > 0 && played > shown && said > played);
    served.genie.settle();
    const QStringList expected{
        QStringLiteral("started %1").arg(shown),  QStringLiteral("ended %1 done").arg(shown),
        QStringLiteral("started %1").arg(played), QStringLiteral("ended %1 done").arg(played),
        QStringLiteral("started %1").arg(said),   QStringLiteral("ended %1 done").arg(said)};
    // The genie has finished by now, but its signals still have to cross the bus, so the list is
    // polled. Comparing it whole also proves that no request starts before the one ahead of it has
    // ended.
    QTRY_COMPARE(heard.lines, expected);
    // The count has to fall back to zero as requests end, otherwise finished ones would go on
    // using up the limit tested in waitingBusRequestsAreBounded().
    QCOMPARE(served.service.waiting(), 0);
}

void TestBus::stopDropsBusAndWindowRequestsAlike_data()
{
    QTest::addColumn<bool>("fromBus");
    QTest::newRow("Stop from the bus") << true;
    QTest::newRow("the window's Stop") << false;
}

void TestBus::stopDropsBusAndWindowRequestsAlike()
{
    QFETCH(bool, fromBus);
    ServedGenie served(*m_bus);
    // This show happens before Heard exists, yet its signals may still be delivered to it. That is
    // why the comparisons below go through since(window).
    served.genie.showAndSettle();
    Heard heard(served.client);
    LogCapture log;
    // Requests from the window and from the bus share one series of ids, and the signals report
    // both. Filtering from this id on therefore keeps all three requests of the test.
    const quint64 window = served.genie.c->Play(QStringLiteral("Congratulate")).id;
    const uint first = served.request(QStringLiteral("Speak"), {QStringLiteral("one")});
    const uint second = served.request(QStringLiteral("Play"), {QStringLiteral("Pleased")});
    // Waiting for this line makes sure that the window's request is running and the two from the
    // bus are only queued when Stop comes.
    QTRY_COMPARE(heard.since(window), QStringList{QStringLiteral("started %1").arg(window)});
    if (fromBus)
        QCOMPARE(served.call(QStringLiteral("Stop")).type(), QDBusMessage::ReplyMessage);
    else
        served.genie.c->Stop();
    // The running request is dropped first, then the queued ones in their order, and those two
    // never get a "started" line. With ids 5, 6 and 7 the caller hears "started 5", "ended 5
    // dropped", "ended 6 dropped", "ended 7 dropped".
    QTRY_COMPARE(heard.since(window), (QStringList{QStringLiteral("started %1").arg(window),
                                            QStringLiteral("ended %1 dropped").arg(window),
                                            QStringLiteral("ended %1 dropped").arg(first),
                                            QStringLiteral("ended %1 dropped").arg(second)}));
    QVERIFY(!served.genie.c->performer().isBusy());
    QCOMPARE(served.service.waiting(), 0);
    // Both ways of stopping write the same last line, so the log does not tell whether the bus or
    // the window asked.
    QCOMPARE(log.lines("lampa.character.requests").last(), QStringLiteral("Stop"));
}

void TestBus::waitingBusRequestsAreBounded()
{
    ServedGenie served(*m_bus);
    // The window's own requests do not count against callers on the bus.
    for (int i = 0; i < 10; ++i)
        served.genie.c->Play(QStringLiteral("Acknowledge"));
    // Exactly kMaxWaiting calls must succeed, even with ten requests of the window ahead of them.
    // On failure the message gives the index of the call that was turned down.
    for (int i = 0; i < BusService::kMaxWaiting; ++i)
        QVERIFY2(served.request(QStringLiteral("Speak"), {QStringLiteral("line %1").arg(i)}) > 0, qPrintable(QString::number(i)));
    const QDBusMessage refused = served.call(QStringLiteral("Speak"), {QStringLiteral("one more")});
    QCOMPARE(refused.errorName(), BusNames::queueFull);
    // queuedCount() leaves out the request being performed, hence the 1. The sum shows that the
    // refused call added nothing to the queue.
    QCOMPARE(served.genie.c->performer().queuedCount() + 1, 10 + BusService::kMaxWaiting);
    // The window may still queue, and room comes back as bus requests end.
    QVERIFY(served.genie.c->Speak(QStringLiteral("from the window")).id > 0);
    // Dropped requests free their places just as finished ones do, so after this the same call
    // that was refused above is accepted.
    served.genie.c->Stop();
    QTRY_COMPARE(served.service.waiting(), 0);
    QVERIFY(served.request(QStringLiteral("Speak"), {QStringLiteral("again")}) > 0);
}

void TestBus::moveToPlacesTheWindow()
{
    ServedGenie served(*m_bus);
    served.genie.showAndSettle();
    // Queued: the move waits for the line before it.
    served.request(QStringLiteral("Speak"), {QStringLiteral("Watch me go.")});
    const QPoint before = served.genie.c->stage()->pos();
    served.request(QStringLiteral("MoveTo"), {before.x() + 40, before.y() + 30});
    // A reply to MoveTo means queued, not moved. The clock is manual, so the line cannot end
    // before settle() and this check is no race.
    QCOMPARE(served.genie.c->stage()->pos(), before);
    served.genie.settle();
    // MoveTo takes the same coordinates as the stage's pos(): from (100, 200) the request names
    // (140, 230), and the window ends up exactly there.
    QCOMPARE(served.genie.c->stage()->pos(), before + QPoint(40, 30));
}

void TestBus::hideAndShow()
{
    ServedGenie served(*m_bus);
    served.genie.showAndSettle();
    // Started after the first show has settled, so the exact list at the end begins with the first
    // Hide.
    LogCapture log;
    served.request(QStringLiteral("Hide"));
    QVERIFY(served.genie.c->performer().isVisible()); // vanishing takes its animation's time
    served.genie.settle();
    QVERIFY(!served.genie.c->performer().isVisible());
    // The performer's state and the real window are checked separately, since one could change
    // without the other.
    QVERIFY(!served.genie.c->stage()->isVisible());
    // Hidden, a second Hide has nothing to do; Show brings him back.
    served.request(QStringLiteral("Hide"));
    served.request(QStringLiteral("Show"));
    served.genie.settle();
    QVERIFY(served.genie.c->performer().isVisible());
    // A Hide with nothing to do still starts and ends like any other request, so its caller is not
    // left waiting for an end.
    QCOMPARE(log.lines("lampa.character.queue"),
             (QStringList{"start Hide", "end Hide", "start Hide", "end Hide", "start Show", "end Show"}));
}

void TestBus::activateAndOpenGoToTheWindow_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("done"); // what the window was asked

    QTest::newRow("activate") << "Activate" << QVariantList{QVariantMap()} << "" << QStringList{"raise"};
    // The handler gets plain local paths, not URIs: the scheme is taken off and "%20" becomes a
    // space.
    QTest::newRow("open") << "Open"
                          << QVariantList{QStringList{"file:///tmp/a.lampa", "file:///tmp/two%20words.lampa"},
                                          QVariantMap()}
                          << "" << QStringList{"open /tmp/a.lampa /tmp/two words.lampa"};
    // An empty list is no error and still reaches the handler. Joining no paths leaves "open "
    // with its trailing space.
    QTest::newRow("open nothing") << "Open" << QVariantList{QStringList(), QVariantMap()} << ""
                                  << QStringList{"open "};
    // In this row and the next three the list of what was asked stays empty: the arguments are
    // refused before the handler is called.
    QTest::newRow("open a web page") << "Open" << QVariantList{QStringList{"https://example.org/a.lampa"}, QVariantMap()}
                                     << BusNames::invalidArgs << QStringList();
    // A file URI with a host name in it does not count as local, although its path looks like one.
    QTest::newRow("open another machine's file")
        << "Open" << QVariantList{QStringList{"file://elsewhere/tmp/a.lampa"}, QVariantMap()} << BusNames::invalidArgs
        << QStringList();
    QTest::newRow("open a relative path") << "Open" << QVariantList{QStringList{"a.lampa"}, QVariantMap()}
                                          << BusNames::invalidArgs << QStringList();
    // One URI more than the limit. They are all alike, so the limit counts entries and not
    // different files.
    QTest::newRow("open too many") << "Open"
                                   << QVariantList{QStringList(BusService::kMaxFiles + 1, "file:///tmp/a.lampa"),
                                                   QVariantMap()}
                                   << BusNames::invalidArgs << QStringList();
    // Unlike the rows above, the handler is asked here, and it is its own answer that turns into
    // the error.
    QTest::newRow("open what the window refuses")
        << "Open" << QVariantList{QStringList{"file:///tmp/broken.lampa"}, QVariantMap()}
        << "org.lampa.Error.OpenFailed" << QStringList{"open /tmp/broken.lampa"};
}

void TestBus::activateAndOpenGoToTheWindow()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, error);
    QFETCH(QStringList, done);

    ServedGenie served(*m_bus);
    QStringList asked;
    served.service.setActivateHandler([&] { asked << QStringLiteral("raise"); });
    // An empty string from the handler means the files were opened, and any other text is the
    // reason they were not. value(0) gives an empty string for an empty list, so "open nothing"
    // succeeds.
    served.service.setOpenHandler([&](const QStringList &paths) {
        asked << QStringLiteral("open ") + paths.join(QLatin1Char(' '));
        return paths.value(0).contains(QLatin1String("broken")) ? QStringLiteral("cannot read it") : QString();
    });
    const QDBusMessage reply = served.call(method, arguments, BusNames::application);
    // A normal reply has an empty error name, so this one comparison serves the rows that succeed
    // and those that fail.
    QCOMPARE(reply.errorName(), error);
    QCOMPARE(asked, done);
}

// Each interface as a list of "method Name(in s text, out u request)" and "signal ..." lines.
static QMap<QString, QStringList> members(const QString &xml)
{
    QMap<QString, QStringList> out;
    QXmlStreamReader r(xml);
    QString interface, member;
    QStringList args;
    // Malformed XML ends the loop too, with whatever was gathered so far, and then shows up as a
    // difference in the comparisons.
    while (!r.atEnd()) {
        r.readNext();
        const auto a = r.attributes();
        if (r.isStartElement() && r.name() == QLatin1String("interface")) {
            interface = a.value(QLatin1String("name")).toString();
        } else if (r.isStartElement() && (r.name() == QLatin1String("method") || r.name() == QLatin1String("signal"))) {
            member = r.name().toString() + QLatin1Char(' ') + a.value(QLatin1String("name")).toString();
            args.clear();
        } else if (r.isStartElement() && r.name() == QLatin1String("arg")) {
            // An attribute that is absent becomes empty text: an argument without a direction
            // gives " u id", with a leading space.
            args << QStringLiteral("%1 %2 %3").arg(a.value(QLatin1String("direction")).toString(),
                                                  a.value(QLatin1String("type")).toString(),
                                                  a.value(QLatin1String("name")).toString());
        } else if (r.isEndElement() && (r.name() == QLatin1String("method") || r.name() == QLatin1String("signal"))) {
            // The line is written at the closing tag, once all arguments are known. The reader
            // reports an end for self-closing tags as well, so a method without arguments appears
            // as "method Stop()".
            out[interface] << member + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    }
    return out;
}

void TestBus::introspectionIsTheInstalledDescription()
{
    QFile file(QStringLiteral(LAMPA_DATA_DIR "/org.lampa.Character.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QMap<QString, QStringList> described = members(QString::fromUtf8(file.readAll()));
    // QMap returns its keys sorted, so the expected names stand in alphabetical order, whatever
    // their order in the file.
    QCOMPARE(described.keys(), (QStringList{BusNames::application, BusNames::character}));
    // Methods and signals are counted together. Adding or removing one in the description means
    // changing this number.
    QCOMPARE(described.value(BusNames::character).size(), 9);

    ServedGenie served(*m_bus);
    const QDBusMessage reply = served.call(QStringLiteral("Introspect"), {},
                                           QStringLiteral("org.freedesktop.DBus.Introspectable"));
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    const QMap<QString, QStringList> live = members(reply.arguments().value(0).toString());
    // Only the described interfaces are compared, because the live object also lists standard ones
    // such as Introspectable.
    for (const QString &interface : described.keys())
        QCOMPARE(live.value(interface), described.value(interface));
}

// The genie has a real window here, so the tests need a full GUI application and not just an event
// loop.
QTEST_MAIN(TestBus)
#include "tst_bus.moc"
