// Our file dialogs as the user meets them: Qt's own dialog, driven offscreen.
#include <QComboBox>
#include <QDir>
#include <QtTest>

#include "dialogues_qt.h"
#include "fichier_temporaire.h"
#include "reglages_isoles.h"
#include "ui/commun/services.h"
#include "ui/commun/services_qt.h"

using namespace pelvaro;


class TestDialogues : public QObject {
    Q_OBJECT
    ReglagesIsoles reglages_;

private slots:
    // The proposed name keeps a plain extension, also after a change of filter; the filters list
    // names in any case; a name typed without an extension is returned as typed.
    void saveDialogProposesPlainNames() {
        DossierTemporaire d;
        for (const char* nom : {"a.XLS", "b.xls", "c.txt", "d.TXT"}) d.ecrire(nom, "x");
        const QString dossier = QString::fromStdString(d.chemin().string());
        RetenirDossierDialogues(QDir(dossier).filePath(QStringLiteral("a.XLS")));
        const QString formes = QStringLiteral("Fichiers Excel (*.XLS)|*.XLS|Fichiers Texte (*.TXT)|*.TXT");
        ServicesQt s;

        QString propose, apresChangement;
        QStringList listes;
        PendantDialogue([&](QFileDialog& f) {
            propose = ChampNom(f)->text();
            listes = NomsListes(f);
            auto* types = f.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Down);  // the second entry, as a user picks it
            apresChangement = ChampNom(f)->text();
            f.reject();
        });
        QVERIFY(s.choisirFichierEnregistrer(nullptr, formes, QStringLiteral("sophocle16.xls")).isEmpty());
        QCOMPARE(propose, QStringLiteral("sophocle16.xls"));
        QCOMPARE(listes, QStringList({"a.XLS", "b.xls"}));
        QCOMPARE(apresChangement, QStringLiteral("sophocle16.txt"));

        PendantDialogue([&](QFileDialog& f) {
            propose = ChampNom(f)->text();
            static_cast<QDialog&>(f).accept();
        });
        QCOMPARE(s.choisirFichierEnregistrer(nullptr, QStringLiteral("Fichiers Texte (*.TXT)|*.TXT"),
                                             QStringLiteral("sophocle16-codes.txt")),
                 QDir(dossier).filePath(QStringLiteral("sophocle16-codes.txt")));
        QCOMPARE(propose, QStringLiteral("sophocle16-codes.txt"));

        PendantDialogue([&](QFileDialog& f) {
            ChampNom(f)->setText(QStringLiteral("liste"));
            static_cast<QDialog&>(f).accept();
        });
        QCOMPARE(s.choisirFichierEnregistrer(nullptr, formes, QStringLiteral("sophocle16.xls")),
                 QDir(dossier).filePath(QStringLiteral("liste")));
    }
};

QTEST_MAIN(TestDialogues)
#include "test_dialogues.moc"
