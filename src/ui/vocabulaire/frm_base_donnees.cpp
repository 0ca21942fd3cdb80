#include "ui/vocabulaire/frm_base_donnees.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "analysis/statistiques.h"
#include "export/classeur.h"
#include "export/listes.h"
#include "ui/commun/classeur_fenetre.h"
#include "ui/commun/apparence.h"
#include "ui/commun/barre_recherche.h"
#include "ui/vocabulaire/construction_liste.h"
#include "ui/commun/enregistrement.h"
#include "ui/commun/geometrie.h"
#include "ui/principale/form1.h"
#include "ui/principale/frm_about.h"
#include "ui/statistiques/frm_statistiques.h"
#include "ui/commun/images.h"
#include "ui/vocabulaire/modele_vocabulaire.h"
#include "ui/concordance/outils_concordance.h"
#include "ui/lemmes/frm_lemmes.h"
#include "ui/commun/services.h"

namespace pelvaro {
namespace {

const QColor kFond(0xFF, 0xFF, 0xC0);
const QColor kBleu(0x00, 0x00, 0xFF);
const QColor kRougeFonce(0xC0, 0x00, 0x00);
constexpr int kEchelleProgression = 100;  // the bar shows hundredths of a percent
constexpr int kIntervalleSuivi = 40;      // ms between two repaints of the progress
// The client area above the status bar at the design size, in twips.
constexpr int kLargeurFond = 10785;
constexpr int kHauteurFond = 8790;
// The order button, right of the counts; narrower than designed, the window moves it left up to
// the counts (a 1280 px screen at 200 % leaves 640 px).
constexpr int kBoutonGauche = 6360;
constexpr int kBoutonLargeur = 3375;
constexpr int kBoutonGaucheMinimale = 4200 + 1335 + 120;  // right of the count of different forms
// The least room that keeps every control whole: the order button moved left, and a few rows.
constexpr int kLargeurMinimale = kBoutonGaucheMinimale + kBoutonLargeur + 120;
constexpr int kHauteurGrilleMinimale = 1500;

}  // namespace

frm_Base_donnees::frm_Base_donnees(ServicesFenetres& services, Form1& principale,
                                   std::shared_ptr<ObservateurProgression> espion)
    : services_(services),
      principale_(&principale),
      cheminTexte_(principale.cheminTexte()),
      mentionPassage_(principale.mentionPassage()) {
    setObjectName(QStringLiteral("frm_Base_donnees"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Liste du vocabulaire") + mentionPassage_);
    setWindowIcon(IconeProgramme());
    setProperty(kProprieteTexteOuvert, cheminTexte_);  // no save from here or its windows replaces it
    creerControles();
    creerMenus();
    // Smaller than designed, the grid gives up its room first (see placerControles); the
    // window opens at its design size where the screen has room for it.
    centralWidget()->setMinimumSize(Px(kLargeurMinimale), Px(kHauteurFond - 5295 + kHauteurGrilleMinimale));
    AjusterAEcran(*this, QSize(Px(10785), Px(9045) + menuBar()->sizeHint().height()));
    RestaurerGeometrie(*this, QStringLiteral("vocabulaire"));

    // Step 1: the progress area, no reference box yet.
    ProgressBar1_->show();
    Label5_->show();
    Label4_->hide();
    Frame1_->hide();
    modele_->montrerAttente();
    services_.ceder();

    // Step 2 on: the build runs on a worker; the window follows it at a steady pace.
    services_.sablier(this, true);
    if (auto trouvees = principale.occurrencesChargees())
        construction_ = std::make_unique<ConstructionListe>(std::move(trouvees), std::move(espion));
    else
        construction_ = std::make_unique<ConstructionListe>(principale.texteAnalyse(), std::move(espion));
    suivi_ = new QTimer(this);
    connect(suivi_, &QTimer::timeout, this, &frm_Base_donnees::suivreConstruction);
    suivi_->start(kIntervalleSuivi);
}

frm_Base_donnees::~frm_Base_donnees() = default;

void frm_Base_donnees::creerControles() {
    auto* fond = new QWidget(this);
    DonnerFond(fond, kFond);
    setCentralWidget(fond);

    const QFont police = PoliceSansSerif(12);
    CreerEtiquette(fond, QStringLiteral("Label1"), QStringLiteral("Nombre total de formes de l'extrait : "),
                   RectTwips(240, 360, 3855, 375), {kBleu, kFond, police});
    Label2_ = CreerEtiquette(fond, QStringLiteral("Label2"), QStringLiteral("tot"), RectTwips(4200, 360, 1095, 375),
                             {kRougeFonce, kFond, police});
    CreerEtiquette(fond, QStringLiteral("Label3"), QStringLiteral("Nombre total de formes différentes : "),
                   RectTwips(240, 840, 3855, 375), {kBleu, kFond, police});
    Label4_ = CreerEtiquette(fond, QStringLiteral("Label4"), QStringLiteral("tot02"), RectTwips(4200, 840, 1335, 375),
                             {kRougeFonce, kFond, police});

    Command1_ = new QPushButton(QStringLiteral("tri par fréquences décroissantes"), fond);
    Command1_->setObjectName(QStringLiteral("Command1"));
    Command1_->setGeometry(RectTwips(kBoutonGauche, 840, kBoutonLargeur, 495));
    connect(Command1_, &QPushButton::clicked, this, &frm_Base_donnees::basculerOrdre);

    modele_ = new ModeleVocabulaire(this);
    grille01_ = new QTableView(fond);
    grille01_->setObjectName(QStringLiteral("grille01"));
    grille01_->setGeometry(RectTwips(960, 1560, 8655, 5295));
    grille01_->setModel(modele_);
    grille01_->setFont(PoliceGrecque(9.75));
    QFont gras = PoliceGrecque(9.75);
    gras.setBold(true);
    grille01_->horizontalHeader()->setFont(gras);
    grille01_->verticalHeader()->setFont(PoliceGrecque(9.75));
    grille01_->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grille01_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grille01_->verticalHeader()->setDefaultSectionSize(grille01_->fontMetrics().height() + 4);
    grille01_->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: #FFFF80; color: #C00000;"
                                            " border: 1px solid #A0A0A0; padding: 0 3px; }"
                                            "QTableCornerButton::section { background-color: #FFFF80;"
                                            " border: 1px solid #A0A0A0; }"));
    // Whole rows, so that Ctrl+C copies what the user marked.
    grille01_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille01_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grille01_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille01_->setWordWrap(false);
    grille01_->setCornerButtonEnabled(false);
    grille01_->setTabKeyNavigation(false);  // Tab moves to the next control; the arrows walk the cells
    grille01_->installEventFilter(this);
    // The two keys are in the grid but take no room: they cannot be read on screen, and
    // hidden sections are skipped by the arrow keys.
    for (int c : {ColCleNeutre - 1, ColCleTri - 1}) grille01_->setColumnHidden(c, true);
    grille01_->horizontalHeader()->setMinimumSectionSize(0);
    // An empty list still shows the fixed column and the corner cell.
    grille01_->verticalHeader()->setMinimumWidth(grille01_->verticalHeader()->fontMetrics().horizontalAdvance(
                                                     QStringLiteral("00000")) + 8);
    grille01_->setColumnWidth(ColForme - 1, Px(2400));
    grille01_->setColumnWidth(ColNbAttestations - 1, Px(1800));
    grille01_->horizontalHeader()->setStretchLastSection(true);

    auto* grille02 = new QTableView(fond);  // holds nothing: the occurrences stay in the core
    grille02->setObjectName(QStringLiteral("grille02"));
    grille02->setGeometry(RectTwips(120, 1920, 2895, 5175));
    grille02->hide();

    Frame1_ = new QGroupBox(QStringLiteral("Reférence (auteur, oeuvre) : "), fond);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    Frame1_->setGeometry(RectTwips(240, 7320, 9975, 1335));
    DonnerFond(Frame1_, kFond);
    Text1_ = new QPlainTextEdit(Frame1_);
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->setGeometry(RectTwips(120, 360, 9735, 855));
    // A tab would split the reference line into cells of the list file; Entrée keeps new lines.
    Text1_->setTabChangesFocus(true);

    Label5_ = CreerEtiquette(fond, QStringLiteral("Label5"),
                             QStringLiteral("Veuillez patienter. Chargement des formes de l'extrait..."),
                             RectTwips(240, 7680, 6375, 375), {kBleu, kFond, police});
    ProgressBar1_ = new QProgressBar(fond);
    ProgressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1_->setGeometry(RectTwips(120, 8160, 10575, 375));
    ProgressBar1_->setRange(0, 100 * kEchelleProgression);
    ProgressBar1_->setValue(0);
    ProgressBar1_->setTextVisible(false);

    auto* barre = new QStatusBar(this);
    barre->setObjectName(QStringLiteral("StatusBar1"));
    barre->setMinimumHeight(Px(255));
    auto* panneau = new QLabel(QStringLiteral("Trait. Liste du vocabulaire"), barre);
    panneau->setObjectName(QStringLiteral("StatusBar1_panneau1"));
    barre->addWidget(panneau, 1);
    setStatusBar(barre);
    fond->installEventFilter(this);  // its size places the grid and the bottom band
}

// The grid takes what the window gains or loses beside its design size, in width and height,
// and the bottom band follows the bottom edge, narrowing with the window, as does the order button
// up to the counts; at the design size every control keeps its design place. The search bar, when
// open, takes the window's width under the order button, and the grid's top moves down for it.
void frm_Base_donnees::placerControles() {
    const QWidget* fond = centralWidget();
    const int dx = fond->width() - Px(kLargeurFond);
    const int dy = fond->height() - Px(kHauteurFond);
    const int retrait = std::min(0, dx);
    QRect grille = RectTwips(960, 1560, 8655, 5295).adjusted(0, 0, dx, dy);
    Command1_->move(
        std::clamp(fond->width() - Px(120) - Px(kBoutonLargeur), Px(kBoutonGaucheMinimale), Px(kBoutonGauche)),
        Command1_->y());
    if (barre_ && !barre_->isHidden()) {
        constexpr int kMarge = 8;
        const int largeur = fond->width() - 2 * kMarge;
        const int hauteur = barre_->disposerPour(largeur);
        const int haut = Command1_->geometry().bottom() + 1 + kMarge / 2;
        barre_->setGeometry(kMarge, haut, largeur, hauteur);
        grille.setTop(std::max(grille.top(), haut + hauteur + kMarge / 2));
    }
    grille01_->setGeometry(grille);
    Frame1_->setGeometry(RectTwips(240, 7320, 9975, 1335).translated(0, dy).adjusted(0, 0, retrait, 0));
    Text1_->setGeometry(RectTwips(120, 360, 9735, 855).adjusted(0, 0, retrait, 0));
    Label5_->move(Px(240), Px(7680) + dy);
    ProgressBar1_->setGeometry(RectTwips(120, 8160, 10575, 375).translated(0, dy).adjusted(0, 0, retrait, 0));
}

// Selected rows in the grid's order, as tab-separated lines for a spreadsheet or a document.
void frm_Base_donnees::copierLignes() {
    QList<int> lignes;
    for (const QModelIndex& i : grille01_->selectionModel()->selectedRows()) lignes << i.row();
    if (lignes.isEmpty()) return;
    QGuiApplication::clipboard()->setText(modele_->lignesTabulees(lignes));
}

bool frm_Base_donnees::eventFilter(QObject* objet, QEvent* event) {
    if (objet == centralWidget() && event->type() == QEvent::Resize) {
        placerControles();
    } else if (objet == grille01_ && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copierLignes();
        return true;
    }
    return QMainWindow::eventFilter(objet, event);
}

void frm_Base_donnees::creerMenus() {
    auto action = [this](QMenu* menu, const char* nom, const QString& texte, auto slot) {
        QAction* a = AjouterCommande(menu, nom, texte);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* fichier = menuBar()->addMenu(QStringLiteral("&Fichier"));
    fichier->setObjectName(QStringLiteral("fichier"));
    commandes_ << action(fichier, "enregistrer", QStringLiteral("&Enregistrer les formes sous..."),
                         &frm_Base_donnees::EnregistrerFormes);
    commandes_.last()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    commandes_ << action(fichier, "enregistrer02", QStringLiteral("&Enregister les codes sous..."),
                         &frm_Base_donnees::EnregistrerCodes);
    commandes_.last()->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    commandes_ << action(fichier, kNomCommandeClasseur, kTexteCommandeClasseur, &frm_Base_donnees::enregistrerClasseur);
    fichier->addSeparator()->setObjectName(QStringLiteral("lien"));
    action(fichier, "fermer", QStringLiteral("&Fermer"), &QWidget::close)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    QMenu* outils = menuBar()->addMenu(QStringLiteral("&Outils"));
    outils->setObjectName(QStringLiteral("outils"));
    concordance_ = new OutilsConcordance(*this, *grille01_, services_, [this] { return table(); }, principale_);
    concordance_->donnerReference([this] { return reference(); });
    commandes_ << concordance_->ajouterCommandes(outils);
    barre_ = concordance_->barre();
    connect(barre_, &BarreRecherche::affichageChange, this, &frm_Base_donnees::placerControles);
    QAction* lemmes = action(outils, "lemmes", QStringLiteral("Liste des &lemmes"), &frm_Base_donnees::listeLemmes);
    lemmes->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    commandes_ << lemmes;
    outils->addSeparator();
    // The order button's command, with a shortcut of its own.
    commandes_ << action(outils, "basculerOrdre", QStringLiteral("Changer d'&ordre"), &frm_Base_donnees::basculerOrdre);
    commandes_.last()->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    commandes_ << action(outils, "ordreLecture", QStringLiteral("Ordre de lect&ure"), &frm_Base_donnees::ordreLecture);
    commandes_ << action(outils, "ordreATergo", QStringLiteral("Ordre a &tergo"), &frm_Base_donnees::ordreATergo);
    commandes_ << action(outils, "statistiques", QStringLiteral("&Statistiques..."), &frm_Base_donnees::statistiques);
    QMenu* aide = menuBar()->addMenu(QStringLiteral("&Aide"));
    aide->setObjectName(QStringLiteral("aide"));
    commandes_ << action(aide, "propos", QStringLiteral("&A propos de..."), &frm_Base_donnees::aPropos);
    for (QAction* a : commandes_) a->setEnabled(false);
    Command1_->setEnabled(false);
}

// Called at a steady pace while the worker builds: shows where it is.
void frm_Base_donnees::suivreConstruction() {
    const ConstructionListe::Phase phase = construction_->phase();
    if (phase == ConstructionListe::Phase::Analyse) {
        ProgressBar1_->setValue(qRound(construction_->pourcentage() * kEchelleProgression));
        if (const std::size_t n = construction_->occurrencesTrouvees(); n > 0) Label2_->setText(QString::number(n));
        return;
    }
    if (!enRegroupement_ && phase != ConstructionListe::Phase::Echec) {
        // The scan is over: default pointer, then the grouping with its header texts.
        enRegroupement_ = true;
        services_.sablier(this, false);
        auto instantane = construction_->regroupement();
        if (const std::size_t n = instantane->liste->nbOccurrences(); n > 0) Label2_->setText(QString::number(n));
        Label5_->setText(QStringLiteral("Veuillez patienter. Traitement des formes de l'extrait..."));
        modele_->montrerRegroupement(std::move(instantane));
    }
    if (phase == ConstructionListe::Phase::Regroupement) {
        ProgressBar1_->setValue(qRound(construction_->pourcentage() * kEchelleProgression));
        if (const std::size_t n = construction_->lignesAjoutees(); n > 0) {
            Label4_->setText(QString::number(n));
            Label4_->show();
            modele_->montrerLignes(n);
        }
        return;
    }
    terminerConstruction();
}

void frm_Base_donnees::terminerConstruction() {
    suivi_->stop();
    services_.sablier(this, false);
    if (construction_->phase() != ConstructionListe::Phase::Pret) {
        construction_.reset();  // the grid keeps its own share of what it shows
        services_.afficherMessage(this, QStringLiteral("La mémoire est insuffisante pour construire la liste du "
                                                       "vocabulaire de ce texte."));
        close();
        return;
    }
    table_ = construction_->prendreTable();
    construction_.reset();
    modele_->montrerTable(table_);
    elargirCodes();
    ProgressBar1_->setValue(ProgressBar1_->maximum());
    if (table_->nbFormesDifferentes() > 0) {
        Label4_->setText(QString::number(table_->nbFormesDifferentes()));
        Label4_->show();
    }
    Label5_->hide();
    ProgressBar1_->hide();
    Frame1_->show();
    for (QAction* a : commandes_) a->setEnabled(true);
    Command1_->setEnabled(true);
    // What the reading of the text found worth saying, once, now that its list is there.
    if (principale_) {
        const QString avertissements = principale_->prendreAvertissements();
        if (!avertissements.isEmpty()) services_.afficherMessage(this, avertissements);
    }
    emit pret();
}

// The display codes whole: the last column takes what the longest one needs (measured on the
// rows the view samples), at least what is left of the grid's width; the user may widen it more.
void frm_Base_donnees::elargirCodes() {
    const int colonne = ColCodeAffichage - 1;
    const int reste = grille01_->viewport()->width() - grille01_->horizontalHeader()->sectionPosition(colonne);
    grille01_->horizontalHeader()->setStretchLastSection(false);
    grille01_->resizeColumnToContents(colonne);
    grille01_->setColumnWidth(colonne, std::max(grille01_->columnWidth(colonne), reste));
}

void frm_Base_donnees::closeEvent(QCloseEvent* event) {
    suivi_->stop();
    construction_.reset();  // cancels a build under way
    services_.sablier(this, false);
    RetenirGeometrie(*this, QStringLiteral("vocabulaire"));
    FermerFenetresFilles(*this);
    event->accept();
    if (principale_) principale_->show();
}

void frm_Base_donnees::basculerOrdre() {
    if (!table_) return;
    Command1_->setText(QString::fromStdU16String(BasculerOrdre(*table_)));
    modele_->ordreChange();
}

void frm_Base_donnees::ordreATergo() {
    if (!table_) return;
    TrierATergo(*table_);
    Command1_->setText(QStringLiteral("tri alphabétique"));  // names what its next click applies
    modele_->ordreChange();
}

void frm_Base_donnees::ordreLecture() {
    if (!table_) return;
    TrierApparition(*table_);
    Command1_->setText(QStringLiteral("tri alphabétique"));  // names what its next click applies
    modele_->ordreChange();
}

void frm_Base_donnees::statistiques() {
    if (!table_) return;
    if (auto* ouverte = findChild<frmStatistiques*>()) {
        ouverte->raise();
        ouverte->activateWindow();
        return;
    }
    auto* fenetre = new frmStatistiques(services_, CalculerStatistiques(*table_), this);
    fenetre->setWindowTitle(fenetre->windowTitle() + mentionPassage_);
    fenetre->donnerReference([this] { return reference(); }, cheminTexte_);
    if (!RestaurerGeometrie(*fenetre, QStringLiteral("statistiques"))) PlacerPres(*fenetre, *this);
    fenetre->show();
}

void frm_Base_donnees::listeLemmes() {
    if (!table_) return;
    if (lemmes_ && lemmes_->isVisible()) {  // a closed one waits to be deleted
        lemmes_->raise();
        lemmes_->activateWindow();
        return;
    }
    // A copy the worker reads while this window's table may be reordered.
    auto formes = std::make_shared<const TableVocabulaire>(*table_);
    lemmes_ = new frmLemmes(services_, std::move(formes), cheminTexte_, [this] { return reference(); }, concordance_, this);
    lemmes_->setWindowTitle(lemmes_->windowTitle() + mentionPassage_);
    lemmes_->show();
}

void frm_Base_donnees::aPropos() {
    if (!table_) return;
    frmAbout apropos(services_, this);
    apropos.exec();
}

std::u16string frm_Base_donnees::reference() const {
    // The box's line breaks are written as CR LF, the file's own line ends.
    QString texte = Text1_->toPlainText();
    texte.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return texte.toStdU16String();
}

QString frm_Base_donnees::ChoixFichierSortie(const QString& filtre, const QString& nomPropose) {
    return ChoisirFichierSortie(services_, this, filtre, nomPropose);
}

void frm_Base_donnees::EnregistrerFormes() {
    if (!table_) return;
    const QString chemin =
        ChoixFichierSortie(QStringLiteral("Fichiers Excel (*.XLS)|*.XLS|Fichiers Texte (*.TXT)|*.TXT"),
                           NomListeFormes(cheminTexte_));
    if (chemin.isEmpty()) return;
    EnregistrerSous(services_, this, chemin,
                    [&](const std::string& local) { EnregistrerListeFormes(*table_, reference(), local); });
}

void frm_Base_donnees::EnregistrerCodes() {
    if (!table_) return;
    const QString chemin = ChoixFichierSortie(QStringLiteral("Fichiers Texte (*.TXT)|*.TXT"), NomListeCodes(cheminTexte_));
    if (chemin.isEmpty()) return;
    EnregistrerSous(services_, this, chemin, [&](const std::string& local) { EnregistrerListeCodes(*table_, local); });
}

void frm_Base_donnees::enregistrerClasseur() {
    if (!table_) return;
    EnregistrerEnClasseur(services_, this, NomClasseur(cheminTexte_), reference(), [this](Classeur& classeur) {
        classeur.ajouterFormes(*table_);
        classeur.ajouterStatistiques(CalculerStatistiques(*table_));
    });
}

}  // namespace pelvaro
