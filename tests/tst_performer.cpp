#include <QTest>
class TestPerformer : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestPerformer)
#include "tst_performer.moc"
