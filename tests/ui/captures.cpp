// pelvaro-captures DOSSIER SUFFIXE: draws each window as a user first sees it (the main window
// with a text, the vocabulary list, a concordance, the statistics, the lemmas, About) into
// DOSSIER/<fenetre>-SUFFIXE.png, so that a change can be compared by eye. scripts/captures.sh runs
// it under Xvfb at the design size and at 200 %. The settings go to a scratch folder.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

#include "aides_fenetres.h"
#include "fichier_temporaire.h"
#include "ui/commun/services_qt.h"
#include "ui/concordance/frm_concordance.h"
#include "ui/lemmes/frm_lemmes.h"
#include "ui/principale/demarrage.h"
#include "ui/principale/frm_about.h"
#include "ui/statistiques/frm_statistiques.h"

using namespace pelvaro;

namespace {

// Homer, Iliad 1.1-7 (the ancient text).
const char16_t* const kTexte =
    u"μῆνιν ἄειδε θεὰ Πηληϊάδεω Ἀχιλῆος\r\n"
    u"οὐλομένην, ἣ μυρί᾽ Ἀχαιοῖς ἄλγε᾽ ἔθηκε,\r\n"
    u"πολλὰς δ᾽ ἰφθίμους ψυχὰς Ἄϊδι προΐαψεν\r\n"
    u"ἡρώων, αὐτοὺς δὲ ἑλώρια τεῦχε κύνεσσιν\r\n"
    u"οἰωνοῖσί τε πᾶσι, Διὸς δ᾽ ἐτελείετο βουλή,\r\n"
    u"ἐξ οὗ δὴ τὰ πρῶτα διαστήτην ἐρίσαντε\r\n"
    u"Ἀτρεΐδης τε ἄναξ ἀνδρῶν καὶ δῖος Ἀχιλλεύς.\r\n";

bool enregistrer(QWidget* fenetre, const QString& dossier, const QString& nom, const QString& suffixe) {
    fenetre->raise();
    if (!QTest::qWaitForWindowExposed(fenetre)) return false;
    QTest::qWait(300);  // let the window system settle the size and paint
    const QString chemin = QDir(dossier).filePath(nom + QLatin1Char('-') + suffixe + QStringLiteral(".png"));
    const bool ok = fenetre->grab().save(chemin);
    std::printf("%s %s\n", ok ? "écrit" : "ÉCHEC", qPrintable(chemin));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    PreparerApplication(application);
    if (argc != 3) {
        std::fprintf(stderr, "usage : pelvaro-captures DOSSIER SUFFIXE\n");
        return 2;
    }
    const QString dossier = QString::fromLocal8Bit(argv[1]);
    const QString suffixe = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(dossier);
    QStandardPaths::setTestModeEnabled(true);  // no personal lexicon of the user's in the pictures
    QTemporaryDir reglages;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, reglages.path());
    DossierTemporaire d;
    const QString texte = QString::fromStdString(d.ecrire("iliade.txt", FichierUtf16(kTexte)));

    ServicesQt services;
    bool ok = true;
    Form1 principale(services);
    principale.show();
    principale.ouvrirFichier(texte);
    ok &= enregistrer(&principale, dossier, QStringLiteral("principale"), suffixe);

    principale.ouvrirListe();
    frm_Base_donnees* liste = fenetreOuverte();
    if (!liste || !QTest::qWaitFor([&] { return liste->estPret(); }, 20000)) return 1;
    enfant<QPlainTextEdit>(liste, "Text1")->setPlainText(QStringLiteral("Homère, Iliade, chant I"));
    ok &= enregistrer(liste, dossier, QStringLiteral("vocabulaire"), suffixe);

    auto* grille = enfant<QTableView>(liste, "grille01");
    grille->setCurrentIndex(grille->model()->index(2, 0));
    enfant<QAction>(liste, "concordance")->trigger();
    if (auto* c = liste->findChild<frmConcordance*>()) ok &= enregistrer(c, dossier, QStringLiteral("concordance"), suffixe);
    enfant<QAction>(liste, "statistiques")->trigger();
    if (auto* s = liste->findChild<frmStatistiques*>())
        ok &= enregistrer(s, dossier, QStringLiteral("statistiques"), suffixe);

    // The lemma window, with the lexicon shipped beside the program.
    enfant<QAction>(liste, "lemmes")->trigger();
    if (auto* l = liste->findChild<frmLemmes*>(); l && QTest::qWaitFor([l] { return l->estPret(); }, 20000))
        ok &= enregistrer(l, dossier, QStringLiteral("lemmes"), suffixe);

    frmAbout apropos(services);
    apropos.show();
    ok &= enregistrer(&apropos, dossier, QStringLiteral("a-propos"), suffixe);
    liste->close();
    return ok ? 0 : 1;
}
