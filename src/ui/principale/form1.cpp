#include "ui/principale/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QtMath>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <thread>

#include "analysis/analyse_texte.h"
#include "analysis/composition.h"
#include "fichiers/erreur_fichier.h"
#include "lecture/betacode.h"
#include "lecture/chargement.h"
#include "lecture/citations.h"
#include "ui/commun/apparence.h"
#include "ui/commun/fichiers_recents.h"
#include "ui/commun/geometrie.h"
#include "ui/commun/images.h"
#include "ui/commun/services.h"
#include "ui/principale/frm_about.h"
#include "ui/principale/dialogue_passage.h"
#include "ui/principale/lecture_fond.h"
#include "ui/vocabulaire/frm_base_donnees.h"

namespace pelvaro {
namespace {

constexpr int kIntervalleChargement = 30;  // ms between two looks when no slice is waiting
// Units put into the document between two looks at the events (a few ms of work).
constexpr std::size_t kUnitesParPas = 128 * 1024;

// The text box. Its lines never wrap, so a new width changes none of them: the lines laid out so
// far are kept, where a bare QPlainTextEdit makes every line of the text a layout of its own
// again at each change of width (106 MB for a 75 MB text, and a pause).
class BoiteTexte : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void resizeEvent(QResizeEvent* event) override {
        if (lineWrapMode() != NoWrap || event->oldSize().width() == event->size().width())
            return QPlainTextEdit::resizeEvent(event);
        QResizeEvent hauteurSeule(event->size(), QSize(event->size().width(), event->oldSize().height()));
        QPlainTextEdit::resizeEvent(&hauteurSeule);
    }
};

}  // namespace

QString Form1::texteAccueil() { return QStringLiteral("Chargez le fichier texte avec la commande Ouvrir"); }

Form1::Form1(ServicesFenetres& services, QWidget* parent) : QMainWindow(parent), services_(services) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Liste du vocabulaire"));
    setWindowIcon(IconeProgramme());

    txtfichier_ = new BoiteTexte(this);
    txtfichier_->setObjectName(QStringLiteral("txtfichier"));
    txtfichier_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtfichier_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtfichier_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtfichier_->setFont(PoliceGrecque(15.75));
    setCentralWidget(txtfichier_);  // fills the client area above the status bar at every size
    suivreDocument();
    // A file dropped anywhere on the window opens it; the box takes the drags first.
    setAcceptDrops(true);
    txtfichier_->viewport()->installEventFilter(this);

    auto* barre = new QStatusBar(this);
    barre->setObjectName(QStringLiteral("StatusBar1"));
    barre->setSizeGripEnabled(true);
    barre->setMinimumHeight(Px(315));
    panneau_ = new QLabel(texteAccueil(), barre);
    panneau_->setObjectName(QStringLiteral("StatusBar1_panneau1"));
    panneau_->setTextFormat(Qt::PlainText);
    // A long path never widens the window; the window's minimum size keeps the bar whole.
    panneau_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    panneau_->setMinimumWidth(0);
    barre->addWidget(panneau_, 1);
    setStatusBar(barre);

    creerMenus();
    etatCharge(false);
    abandonChargement_ = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &Form1::abandonnerChargement);
    abandonChargement_->setEnabled(false);

    // The box and the status bar stay whole down to this size.
    setMinimumSize(Px(4500), Px(3000));
    move(Px(120), Px(690));
    AjusterAEcran(*this, QSize(Px(9480), Px(6510) + menuBar()->sizeHint().height()));
    RestaurerGeometrie(*this, QStringLiteral("principale"));
}

void Form1::creerMenus() {
    auto action = [this](QMenu* menu, const char* nom, const QString& texte, auto slot) {
        QAction* a = AjouterCommande(menu, nom, texte);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto separateur = [](QMenu* menu, const char* nom) { menu->addSeparator()->setObjectName(QLatin1String(nom)); };

    QMenu* fichier = menuBar()->addMenu(QStringLiteral("&Fichier"));
    fichier->setObjectName(QStringLiteral("mnuFichier"));
    mnuItemOuvrir_ = action(fichier, "mnuItemOuvrir", QStringLiteral("&Ouvrir le fichier Unicode..."), &Form1::charger);
    mnuItemOuvrir_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuRecents_ = fichier->addMenu(QStringLiteral("Fichiers &récents"));
    mnuRecents_->setObjectName(QStringLiteral("mnuRecents"));
    connect(mnuRecents_, &QMenu::aboutToShow, this, &Form1::remplirRecents);
    // A recent text opens when a text may be opened, as with Ouvrir.
    connect(mnuItemOuvrir_, &QAction::enabledChanged, mnuRecents_->menuAction(), &QAction::setEnabled);
    remplirRecents();
    texteBrut_ = AjouterCommande(fichier, "mnuTexteBrut", QStringLiteral("Lire les éditions TEI comme texte &brut"));
    texteBrut_->setCheckable(true);
    separateur(fichier, "barre0001");
    mnuItemfermer_ = action(fichier, "mnuItemfermer", QStringLiteral("&Fermer"), &Form1::fermerTexte);
    mnuItemfermer_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    separateur(fichier, "barre01");
    action(fichier, "mnuItemQuitter", QStringLiteral("&Quitter"), &Form1::quitter)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* application = menuBar()->addMenu(QStringLiteral("&Application"));
    application->setObjectName(QStringLiteral("application"));
    Base_donnees_ = action(application, "Base_donnees", QStringLiteral("&Liste du vocabulaire"), &Form1::ouvrirListe);
    mnuPassage_ = action(application, "mnuPassage", QStringLiteral("&Passage..."), &Form1::choisirPassage);
    mnuPassage_->setEnabled(false);

    QMenu* aide = menuBar()->addMenu(QStringLiteral("&Aide"));
    aide->setObjectName(QStringLiteral("aide"));
    action(aide, "propos", QStringLiteral("&A propos de..."), &Form1::aPropos);
}

void Form1::remplirRecents() {
    mnuRecents_->clear();
    const QStringList recents = FichiersRecents();
    for (int i = 0; i < recents.size(); ++i) {
        QAction* a = mnuRecents_->addAction(TexteEntreeRecente(i, recents[i]));
        a->setObjectName(QStringLiteral("recent%1").arg(i + 1));
        connect(a, &QAction::triggered, this, [this, chemin = recents[i]] { ouvrirRecent(chemin); });
    }
    if (recents.isEmpty()) mnuRecents_->addAction(QStringLiteral("(aucun)"))->setEnabled(false);
}

void Form1::ouvrirRecent(const QString& chemin) {
    if (!QFileInfo(chemin).isFile()) {
        RetirerFichierRecent(chemin);
        remplirRecents();
        services_.afficherMessage(this, MessageFichierRecentAbsent(chemin));
        return;
    }
    ouvrirFichier(chemin);
}

void Form1::etatCharge(bool charge) {
    mnuItemOuvrir_->setEnabled(!charge);
    mnuItemfermer_->setEnabled(charge);
    Base_donnees_->setEnabled(charge);
}

std::u16string Form1::texte() const { return txtfichier_->toPlainText().toStdU16String(); }

QString Form1::texteAnalyse() const {
    // The document's raw text is one copy made fragment by fragment (toPlainText() walks it once
    // more); its block separators are the line ends, which become line feeds again.
    const QTextDocument* document = documentComplet_ ? documentComplet_() : txtfichier_->document();
    QString texte = document->toRawText();
    auto* unites = reinterpret_cast<char16_t*>(texte.data());  // ours alone: no copy
    for (qsizetype i = 0, n = texte.size(); i < n; ++i)
        if (unites[i] == u'\u2029') unites[i] = u'\n';
    return texte;
}

void Form1::charger() {
    const QString chemin = services_.choisirFichierOuvrir(this, QStringLiteral("Fichiers Texte (*.TXT)|*.TXT"));
    if (chemin.isEmpty()) return;
    ouvrirFichier(chemin);
}

// The file is read and scanned off the window thread, a slice at a time; the window puts the
// slices into a document of its own as they come, showing how far it is, and the box takes that
// document only once the whole text is there. So the window never freezes, Échap gives up at any
// moment, and a failed or abandoned load leaves the box as it was. The forms found on the way
// serve the list while the box is unchanged.
void Form1::ouvrirFichier(const QString& chemin) {
    if (lecture_) return;  // one load at a time
    services_.sablier(this, true);
    const QString statutAvant = panneau_->text();
    const QList<bool> menusAvant = {mnuItemOuvrir_->isEnabled(), mnuItemfermer_->isEnabled(),
                                    Base_donnees_->isEnabled()};
    for (QAction* a : {mnuItemOuvrir_, mnuItemfermer_, Base_donnees_}) a->setEnabled(false);

    auto* document = new QTextDocument(txtfichier_);
    document->setDefaultFont(txtfichier_->document()->defaultFont());
    document->setUndoRedoEnabled(false);
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    // A box given a full document lays it out again for its width, which makes every line of the
    // text a layout of its own (75 MB: 400,000 lines, 106 MB that stay). A view that is never
    // shown takes the document while it is empty, at least as wide as the box can become; the box
    // then takes the document as it is, and lines get their layouts as they are shown.
    auto vue = std::make_unique<QPlainTextEdit>();
    vue->setLineWrapMode(QPlainTextEdit::NoWrap);
    const int bureau = screen() ? screen()->virtualSize().width() : 0;
    vue->viewport()->resize(std::max(txtfichier_->viewport()->width(), bureau), 1);
    vue->setDocument(document);
    {
        // The widest line is measured again from nothing, as after setPlainText: the view's width
        // is no line's, and a line narrower than it would have every line measured.
        QTextCursor vide(document);
        vide.insertText(QStringLiteral(" "));
        vide.deletePreviousChar();
    }
    QTextCursor curseur(document);
    curseur.beginEditBlock();  // one layout for the whole text, as setPlainText does

    // A passage belongs to its edition: another file is read whole.
    const std::optional<PassageDemande> passage = chemin == chemin_ ? passage_ : std::nullopt;
    const bool passageAvant = mnuPassage_->isEnabled();
    mnuPassage_->setEnabled(false);
    LectureFond lecture(QFile::encodeName(chemin).toStdString(), !texteBrut_->isChecked(), passage);
    lecture_ = &lecture;
    abandonChargement_->setEnabled(true);
    // Échap reaches an open menu rather than the window: the application's events are watched too.
    qApp->installEventFilter(this);
    // The box being filled is not the user's: what is typed there would be lost.
    const bool lectureSeule = txtfichier_->isReadOnly();
    txtfichier_->setReadOnly(true);
    // What the window said of the text it held, given back if the load goes no further.
    const auto occurrencesAvant = occurrencesChargees_;
    const auto citationsAvant = citations_;
    const QString cheminAvant = chemin_;
    const QStringList avertissementsAvant = avertissements_;
    bool listeOfferte = false;
    // What the reading found worth saying, shown once after the list.
    const auto noterAvertissements = [&](const std::vector<std::string>& raisons) {
        avertissements_.clear();
        for (const std::string& r : raisons)
            avertissements_ << QString::fromStdString(MessageAvertissement(chemin.toStdString(), r));
    };
    QEventLoop boucle;
    QTimer suivi;
    QString tranches;
    LectureFond::Etat etat = LectureFond::Etat::EnCours;
    const auto inserer = [&](std::size_t maximum) {
        tranches.clear();
        bool reprise = false;
        etat = lecture.prendre(tranches, &reprise, maximum);
        if (reprise) {  // the text starts over (it was not UTF-8 after all): so does the document
            curseur.select(QTextCursor::Document);
            curseur.removeSelectedText();
        }
        curseur.insertText(tranches);
    };
    // Once the text is read, its list is offered while the box is still being filled: the list
    // needs only the forms found. A text without a Greek form waits for its Beta Code question,
    // which needs the whole box.
    const auto offrirListe = [&] {
        std::vector<std::string> raisons = lecture.raisons();
        if (std::find(raisons.begin(), raisons.end(), "aucune forme grecque") != raisons.end()) return;
        occurrencesChargees_ = lecture.occurrences();
        citations_ = lecture.citations();
        chemin_ = chemin;
        noterAvertissements(raisons);
        Base_donnees_->setEnabled(true);
        listeOfferte = true;
        // A window that reads the text meanwhile (the concordance) gets it whole at once.
        documentComplet_ = [&]() -> const QTextDocument* {
            while (etat == LectureFond::Etat::EnCours) {
                inserer(SIZE_MAX);
                if (tranches.isEmpty()) std::this_thread::yield();  // the reader refills meanwhile
            }
            return document;
        };
    };
    const auto avancer = [&] {
        if (abandonDemande_) return boucle.quit();
        // The box is filled once the text is read: until then the reading has the processor,
        // so that the list is ready as soon as pelvaro-liste's would be.
        inserer(lecture.luEnEntier() ? kUnitesParPas : 0);
        if (etat != LectureFond::Etat::EnCours) return boucle.quit();
        if (!listeOfferte && lecture.luEnEntier()) offrirListe();
        // Slices put in: the next ones at once, between events; none: a pause.
        suivi.setInterval(tranches.isEmpty() ? kIntervalleChargement : 0);
        const double part = lecture.avancement();
        panneau_->setText(part < 0 ? QStringLiteral("Chargement de « %1 »… (Échap pour annuler)").arg(chemin)
                                   : QStringLiteral("Chargement de « %1 » : %2 % (Échap pour annuler)")
                                         .arg(chemin)
                                         .arg(qFloor(part * 100)));
    };
    connect(&suivi, &QTimer::timeout, &boucle, avancer);
    suivi.start(kIntervalleChargement);
    QTimer::singleShot(0, &boucle, avancer);
    boucle.exec();  // also left when the program quits
    suivi.stop();
    documentComplet_ = nullptr;
    lecture_ = nullptr;
    qApp->removeEventFilter(this);
    abandonChargement_->setEnabled(false);
    txtfichier_->setReadOnly(lectureSeule);
    curseur.endEditBlock();
    const bool abandonne = abandonDemande_ || etat == LectureFond::Etat::EnCours;
    abandonDemande_ = false;

    if (abandonne || etat == LectureFond::Etat::Echec) {
        vue.reset();
        delete document;  // the box never saw it
        panneau_->setText(statutAvant);
        occurrencesChargees_ = occurrencesAvant;
        citations_ = citationsAvant;
        chemin_ = cheminAvant;
        avertissements_ = avertissementsAvant;
        mnuItemOuvrir_->setEnabled(menusAvant[0]);
        mnuItemfermer_->setEnabled(menusAvant[1]);
        Base_donnees_->setEnabled(menusAvant[2]);
        mnuPassage_->setEnabled(passageAvant);
        services_.sablier(this, false);
        if (!abandonne) services_.afficherMessage(this, lecture.erreur());
        if (fermerApres_) QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    document->setUndoRedoEnabled(txtfichier_->document()->isUndoRedoEnabled());
    document->setModified(false);
    remplacerDocument(document);
    vue.reset();
    txtfichier_->moveCursor(QTextCursor::Start);
    RetenirDossierDialogues(chemin);  // the dialog's, the command line's or a drop's
    AjouterFichierRecent(chemin);
    remplirRecents();
    chemin_ = chemin;
    passage_ = passage;
    panneau_->setText(chemin + mentionPassage());
    txtfichier_->setEnabled(true);
    etatCharge(true);
    services_.sablier(this, false);
    if (!listeOfferte) {
        occurrencesChargees_ = lecture.occurrences();
        citations_ = lecture.citations();
        std::vector<std::string> raisons = lecture.raisons();
        proposerBetaCode(raisons);
        noterAvertissements(raisons);
    }
    if (!passage_) unitesEdition_ = citations_;  // the units to choose from are the whole edition's
    mnuPassage_->setEnabled(unitesEdition_ && !unitesEdition_->vide());
    if (fermerApres_) QTimer::singleShot(0, this, &QWidget::close);
}

QString Form1::mentionPassage() const {
    return passage_ ? QStringLiteral(" — passage %1").arg(QString::fromStdString(passage_->texte())) : QString();
}

void Form1::choisirPassage() {
    if (lecture_ || !unitesEdition_ || unitesEdition_->vide() || chemin_.isEmpty()) return;
    DialoguePassage dialogue(*unitesEdition_, passage_, this);
    if (dialogue.exec() != QDialog::Accepted) return;
    lirePassage(dialogue.passage());
}

void Form1::lirePassage(const std::optional<PassageDemande>& passage) {
    if (lecture_ || chemin_.isEmpty()) return;
    passage_ = passage;
    ouvrirFichier(chemin_);
}

void Form1::abandonnerChargement() {
    if (!lecture_) return;
    lecture_->abandonner();
    abandonDemande_ = true;
}

// The box takes `document` in place of its own, which goes; its changes are followed from now on.
void Form1::remplacerDocument(QTextDocument* document) {
    QPointer<QTextDocument> ancien = txtfichier_->document();
    txtfichier_->setDocument(document);
    delete ancien.data();  // the box's first document goes with the change already
    // The box repaints by itself only when the document it drops is its own first one; after
    // "Fermer" it drops one of ours and would draw just the caret's glyph until a resize.
    txtfichier_->viewport()->update();
    suivreDocument();
}

void Form1::suivreDocument() {
    // Any change makes the forms found at load stale: free them at once.
    connect(txtfichier_->document(), &QTextDocument::contentsChanged, this, &Form1::oublierTexteCharge);
}

// Closing while a text is read gives the load up first; the window closes once it has.
void Form1::closeEvent(QCloseEvent* event) {
    if (lecture_) {
        fermerApres_ = true;
        abandonnerChargement();
        event->ignore();
        return;
    }
    RetenirGeometrie(*this, QStringLiteral("principale"));
    QMainWindow::closeEvent(event);
}

void Form1::proposerBetaCode(std::vector<std::string>& raisons) {
    const auto aucune = std::find(raisons.begin(), raisons.end(), "aucune forme grecque");
    if (aucune == raisons.end()) return;
    const std::u16string brut = texte();
    if (!RessembleBetaCode(brut)) return;
    if (services_.demanderOuiNon(this,
                                 QStringLiteral("Ce texte ne contient aucune lettre grecque, mais il ressemble à du "
                                                "Beta Code (*)/A pour Ἄ, LO/GOS pour λόγος).\n\nLe lire comme du Beta "
                                                "Code ?"),
                                 QString()) != Reponse::Oui)
        return;
    RapportBetaCode rapport;
    const std::u16string grec = ConvertirBetaCode(brut, &rapport);
    auto liste = std::make_shared<ListeOccurrences>();
    ExtraireOccurrences(ComposerLettres(grec), *liste);
    // The box now holds the converted text, as if it had been read so; its forms are found already.
    txtfichier_->setPlainText(QString::fromStdU16String(grec));
    txtfichier_->document()->setModified(false);
    occurrencesChargees_ = std::move(liste);
    raisons.erase(std::find(raisons.begin(), raisons.end(), "aucune forme grecque"));
    if (!rapport.vide()) raisons.push_back(rapport.texte());
    if (occurrencesChargees_->nbOccurrences() == 0) raisons.push_back("aucune forme grecque");
}

QString Form1::prendreAvertissements() {
    const QString texte = avertissements_.join(QLatin1Char('\n'));
    avertissements_.clear();
    return texte;
}

void Form1::fermerTexte() {
    avertissements_.clear();
    passage_.reset();
    unitesEdition_.reset();
    mnuPassage_->setEnabled(false);
    txtfichier_->clear();
    oublierTexteCharge();
    chemin_.clear();
    etatCharge(false);
    panneau_->setText(texteAccueil());
}

void Form1::quitter() {
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void Form1::ouvrirListe() {
    hide();
    auto* liste = new frm_Base_donnees(services_, *this);
    liste->show();
}

void Form1::aPropos() {
    frmAbout apropos(services_, this);
    apropos.exec();
}

void Form1::oublierTexteCharge() {
    occurrencesChargees_.reset();
    citations_.reset();  // an edited text's offsets are no longer the edition's
    // Nor is it the edition any more: no passage of it is read over the user's edits.
    if (mnuPassage_ && !lecture_) mnuPassage_->setEnabled(false);
}

QString Form1::fichierDepose(const QMimeData* donnees) const {
    if (!mnuItemOuvrir_->isEnabled() || !donnees->hasUrls() || donnees->urls().size() != 1) return QString();
    const QUrl url = donnees->urls().first();
    return url.isLocalFile() ? QFileInfo(url.toLocalFile()).absoluteFilePath() : QString();
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    if (fichierDepose(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
    const QString chemin = fichierDepose(event->mimeData());
    if (chemin.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    ouvrirFichier(chemin);
}

// A menu of this window or its bar, a submenu and the box's context menu included (each a window
// of its own, so QWidget::isAncestorOf would not do).
bool Form1::menuDeLaFenetre(QObject* objet) const {
    if (!qobject_cast<QMenu*>(objet) && !qobject_cast<QMenuBar*>(objet)) return false;
    for (auto* w = static_cast<QWidget*>(objet); w; w = w->parentWidget())
        if (w == this) return true;
    return false;
}

// Files dragged over the text box are the window's business, not text to insert.
bool Form1::eventFilter(QObject* objet, QEvent* event) {
    if (lecture_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        menuDeLaFenetre(objet))
        abandonnerChargement();  // the menu closes too, as Échap has it
    if (objet != txtfichier_->viewport()) return QMainWindow::eventFilter(objet, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* glisse = static_cast<QDragMoveEvent*>(event);
        if (!glisse->mimeData()->hasUrls()) return false;
        if (fichierDepose(glisse->mimeData()).isEmpty())
            glisse->ignore();
        else
            glisse->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* depot = static_cast<QDropEvent*>(event);
        if (!depot->mimeData()->hasUrls()) return false;
        dropEvent(depot);
        return true;
    }
    default: return false;
    }
}

}  // namespace pelvaro
