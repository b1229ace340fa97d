#include <QTest>
class TestCharacterFile : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestCharacterFile)
#include "tst_characterfile.moc"
