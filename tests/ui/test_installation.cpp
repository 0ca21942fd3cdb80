// What the installed program shows of itself: its icon and its version.
#include <QLabel>
#include <QtTest>

#include "ui/principale/frm_splash.h"
#include "ui/commun/images.h"

using namespace pelvaro;

class TestInstallation : public QObject {
    Q_OBJECT

private slots:
    // The desktop's icon theme skips a picture whose size differs from its folder's name.
    void everyIconSizeIsBuiltInAtItsOwnSize() {
        const QIcon icone = IconeProgramme();
        for (int cote : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QImage image(QStringLiteral(":/icones/%1x%1/apps/fr.pelvaro.Pelvaro.png").arg(cote));
            QVERIFY2(!image.isNull(), qPrintable(QString::number(cote)));
            QCOMPARE(image.size(), QSize(cote, cote));
            QVERIFY(icone.availableSizes().contains(QSize(cote, cote)));
        }
    }

    void windowsCarryTheInstalledIcon() {
        frmSplash splash([] {});
        const QList<QSize> tailles = splash.windowIcon().availableSizes();
        QVERIFY(tailles.contains(QSize(16, 16)));
        QVERIFY(tailles.contains(QSize(256, 256)));
    }

    // The splash shows major.minor of the one version number (the About window shows all of it).
    void splashShowsMajorAndMinor() {
        frmSplash splash([] {});
        QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Version 1.0"));
    }
};

QTEST_MAIN(TestInstallation)
#include "test_installation.moc"
