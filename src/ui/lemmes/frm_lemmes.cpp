/*
 * Window showing the lemma list of a text's forms. Each headword row holds its forms as children,
 * with the counts and the meanings from the user's glossary and the shipped ones, plus commands to
 * save, correct and search. Every settings change calls reconstruire. reconstruire drops any
 * running ConstructionLemmes and builds a request that reuses the lemmatiser and the full table
 * unless it must re-read. It then starts a timer: suivreConstruction polls the build, and
 * terminerConstruction hands the result to the model and enables the commands. Corrections to the
 * personal lexicon or glossary are made on a copy, saved, and only then kept. Settings persist in
 * QSettings under the lemmes/ keys.
 */
#include "ui/lemmes/frm_lemmes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "analysis/motifs.h"
#include "export/classeur.h"
#include "export/fiche.h"
#include "export/listes.h"
#include "fichiers/erreur_fichier.h"
#include "fichiers/remplacement_fichier.h"
#include "lecture/chargement.h"
#include "lexique/glossaire.h"
#include "lexique/lexique.h"
#include "lexique/saisie_lemme.h"
#include "ui/commun/apparence.h"
#include "ui/commun/barre_recherche.h"
#include "ui/commun/classeur_fenetre.h"
#include "ui/commun/enregistrement.h"
#include "ui/commun/geometrie.h"
#include "ui/commun/images.h"
#include "ui/commun/nombres_francais.h"
#include "ui/commun/services.h"
#include "ui/concordance/outils_concordance.h"
#include "ui/lemmes/construction_lemmes.h"
#include "ui/lemmes/fiche_document.h"
#include "ui/lemmes/modele_lemmes.h"

namespace pelvaro {
namespace {

// Background shared by the central widget and the labels drawn on it.
const QColor kFond(0xFF, 0xFF, 0xC0);
const QColor kBleu(0x00, 0x00, 0xFF);
// The bar runs from 0 to 100 × this scale, so a percentage of 42.3 is shown as 4230, which moves
// the bar in hundredths of a percent.
constexpr int kEchelleProgression = 100;
// Milliseconds between two polls of the running build.
constexpr int kIntervalleSuivi = 40;

// Holds the chosen personal lexicon's path. When unset, CheminLexiquePersonnel falls back to the
// file in the application data folder.
const QString kClePersonnel = QStringLiteral("lemmes/lexiquePersonnel");
const QString kCleFrequents = QStringLiteral("lemmes/frequentsMasques");
// Holds the known-words file's path. When unset, no file is used, and Oublier stays disabled.
const QString kCleConnus = QStringLiteral("lemmes/motsConnus");
const QString kCleRegrouper = QStringLiteral("lemmes/regrouper");
const QString kCleGlossaire = QStringLiteral("lemmes/glossairePersonnel");
const QString kCleMasquerBase = QStringLiteral("lemmes/masquerBase");
const QString kCleBase = QStringLiteral("lemmes/motsDeBase");
const QString kFiltreFiches = QStringLiteral("Document PDF (*.PDF)|*.PDF|Document OpenDocument (*.ODT)|*.ODT");
constexpr int kTailleBase = 524;  // the headwords of the core vocabulary
const QString kFiltreListes = QStringLiteral("Fichiers Excel (*.XLS)|*.XLS|Fichiers Texte (*.TXT)|*.TXT");
const QString kFiltreTextes =
    QStringLiteral("Fichiers Texte (*.TXT *.TSV)|*.TXT *.TSV|Tous les fichiers (*)|*");

// Builds from the view's pointer and length, so no terminating null is needed.
QString qs(std::u16string_view v) { return QString::fromUtf16(v.data(), static_cast<qsizetype>(v.size())); }

// The headwords the search bar looks through: the rows shown, in their order.
class SourceLemmes : public SourceRecherche {
public:
    explicit SourceLemmes(const ModeleLemmes& modele) : modele_(modele) {}
    // The other members read modele_.table() without a null check, so they rely on prete() being
    // true.
    bool prete() const override { return modele_.table() != nullptr; }
    std::size_t nbRangees() const override { return modele_.table()->nbLignes(); }
    std::u16string_view texte(std::size_t rangee) const override { return modele_.table()->lemme(rangee); }
    std::uint64_t nbAttestations(std::size_t rangee) const override {
        return modele_.table()->nbAttestations(rangee);
    }
    // The plural is chosen with > 1, so 0 and 1 read as singular: 1 row and 0 attestations give "1
    // lemme, 0 attestation".
    QString texteCompte(std::size_t rangees, std::uint64_t attestations) const override {
        return QStringLiteral("%1 %2, %3 %4")
            .arg(QString::number(rangees), rangees > 1 ? QStringLiteral("lemmes") : QStringLiteral("lemme"),
                 QString::number(attestations),
                 attestations > 1 ? QStringLiteral("attestations") : QStringLiteral("attestation"));
    }

private:
    const ModeleLemmes& modele_;
};

// The meaning's editor keeps Enter and Escape: the tree's Enter opens the concordance otherwise,
// and the meaning typed would be neither kept nor dropped.
class DelegueSens : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject* editeur, QEvent* event) override {
        // Accepting ShortcutOverride for these keys makes Qt send them to the editor as key
        // presses, instead of firing the window's Enter shortcut for the concordance.
        if (event->type() == QEvent::ShortcutOverride) {
            const int touche = static_cast<QKeyEvent*>(event)->key();
            if (touche == Qt::Key_Return || touche == Qt::Key_Enter || touche == Qt::Key_Escape) {
                event->accept();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editeur, event);
    }
};

// "iliade.txt" gives "iliade-lemmes.xls".
QString NomListeLemmes(const QString& cheminTexte) {
    // With no text path, no file name is proposed.
    if (cheminTexte.isEmpty()) return QString();
    return QFileInfo(cheminTexte).completeBaseName() + QStringLiteral("-lemmes.xls");
}

}  // namespace

// Returns the path kept in the settings, or else lexique-personnel.tsv in the writable application
// data folder.
QString CheminLexiquePersonnel() {
    const QString choisi = QSettings().value(kClePersonnel).toString();
    if (!choisi.isEmpty()) return choisi;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/lexique-personnel.tsv");
}

// Same fallback as the lexicon: the path kept in the settings, or else a file in the application
// data folder.
QString CheminGlossairePersonnel() {
    const QString choisi = QSettings().value(kCleGlossaire).toString();
    if (!choisi.isEmpty()) return choisi;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/glossaire-personnel.tsv");
}

frmLemmes::frmLemmes(ServicesFenetres& services, std::shared_ptr<const TableVocabulaire> formes, QString cheminTexte,
                     std::function<std::u16string()> reference, OutilsConcordance* concordance, QWidget* parent)
    : QMainWindow(parent, Qt::Window),
      services_(services),
      formes_(std::move(formes)),
      cheminTexte_(std::move(cheminTexte)),
      reference_(std::move(reference)),
      concordance_(concordance) {
    setObjectName(QStringLiteral("frmLemmes"));
    // Closing deletes the window. closeEvent first stops the timer and the build.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Liste des lemmes"));
    setWindowIcon(IconeProgramme());
    // The controls come first, because creerMenus adds actions to arbre_ and uses barre_.
    creerControles();
    creerMenus();
    AjusterAEcran(*this, QSize(Px(12000), Px(9000)));
    // The saved geometry, when there is one, is applied after the default size has been fitted to
    // the screen.
    RestaurerGeometrie(*this, QStringLiteral("lemmes"));

    suivi_ = new QTimer(this);
    connect(suivi_, &QTimer::timeout, this, &frmLemmes::suivreConstruction);
    // Both files are read before the first build, so personnel_ is already part of its request.
    lirePersonnel(CheminLexiquePersonnel());
    lireGlossaire(CheminGlossairePersonnel());
    try {
        // If the shipped glossaries cannot be read, fournis_ stays empty and the list still shows
        // the user's own meanings.
        fournis_ = GlossairesFournis(CheminLexiqueParDefaut(DossierProgrammeCourant()));
    } catch (const ErreurFichier& e) {
        services_.afficherMessage(this, QString::fromStdString(e.what()));  // the user's own meanings still show
    }
    // The model calls this when a meaning is edited. Its return value tells whether the new
    // meaning was kept.
    modele_->definirEdition([this](std::size_t ligne, const QString& sens) { return modifierSens(ligne, sens); });
    montrerGlossaires();
    // The first build re-reads everything, since there is no lemmatiser yet.
    reconstruire(true);
}

frmLemmes::~frmLemmes() = default;

// True only when no build is running and a table is shown.
bool frmLemmes::estPret() const { return !construction_ && modele_->table() != nullptr; }
const TableLemmes* frmLemmes::table() const { return modele_->table(); }

void frmLemmes::creerControles() {
    auto* fond = new QWidget(this);
    DonnerFond(fond, kFond);
    setCentralWidget(fond);
    auto* colonne = new QVBoxLayout(fond);

    const QFont police = PoliceSansSerif(10);
    comptes_ = CreerEtiquette(fond, QStringLiteral("lblComptes"), QString(), {}, {kBleu, kFond, police});
    comptes_->setWordWrap(true);
    // The counts, and the grouping switch beside them (the settings row below is full).
    auto* haut = new QHBoxLayout;
    haut->addWidget(comptes_, 1);
    colonne->addLayout(haut);

    auto* reglages = new QHBoxLayout;
    auto* etiquetteOrdre = new QLabel(QStringLiteral("&Ordre :"), fond);
    ordre_ = new QComboBox(fond);
    ordre_->setObjectName(QStringLiteral("cboOrdre"));
    ordre_->addItems({QStringLiteral("alphabétique"), QStringLiteral("fréquences"), QStringLiteral("a tergo"),
                      QStringLiteral("apparition")});
    etiquetteOrdre->setBuddy(ordre_);
    // A new order reuses the lemmatiser and the full table: only sorting is redone.
    connect(ordre_, &QComboBox::currentIndexChanged, this, [this] { reconstruire(false); });
    auto* masquer = new QLabel(QStringLiteral("&Masquer les"), fond);
    frequents_ = new QSpinBox(fond);
    frequents_->setObjectName(QStringLiteral("spnFrequents"));
    frequents_->setRange(0, 100000);
    frequents_->setToolTip(QStringLiteral("0 : aucun"));
    frequents_->setValue(QSettings().value(kCleFrequents, 0).toInt());
    masquer->setBuddy(frequents_);
    auto* suite = new QLabel(QStringLiteral("lemmes les plus fréquents"), fond);
    // The value is saved before each rebuild, so the next window opens with the same count.
    connect(frequents_, &QSpinBox::valueChanged, this, [this](int n) {
        QSettings().setValue(kCleFrequents, n);
        reconstruire(false);
    });
    auto* boutonConnus = new QPushButton(QStringLiteral("Mots connus…"), fond);
    boutonConnus->setObjectName(QStringLiteral("cmdMotsConnus"));
    boutonConnus->setAutoDefault(false);
    connect(boutonConnus, &QPushButton::clicked, this, &frmLemmes::motsConnus);
    connus_ = new QLabel(fond);
    connus_->setObjectName(QStringLiteral("lblMotsConnus"));
    // Only the file's name is shown, and it is empty when no known-words file is set.
    connus_->setText(QFileInfo(QSettings().value(kCleConnus).toString()).fileName());
    for (QWidget* w : {static_cast<QWidget*>(etiquetteOrdre), static_cast<QWidget*>(ordre_)}) reglages->addWidget(w);
    reglages->addSpacing(12);
    for (QWidget* w : {static_cast<QWidget*>(masquer), static_cast<QWidget*>(frequents_), static_cast<QWidget*>(suite)})
        reglages->addWidget(w);
    reglages->addSpacing(12);
    reglages->addWidget(boutonConnus);
    reglages->addWidget(connus_, 1);
    regrouper_ = new QCheckBox(QStringLiteral("Regrouper les entrées apparentées"), fond);
    regrouper_->setObjectName(QStringLiteral("chkRegrouper"));
    regrouper_->setToolTip(QStringLiteral("Comme les listes de vocabulaire : εἶπον et ἐρῶ sous λέγω, ἄριστος sous ἀγαθός…"));
    regrouper_->setChecked(QSettings().value(kCleRegrouper, true).toBool());
    // Grouping is applied only when a lemmatiser is built, so a toggle must rebuild it: relire is
    // true.
    connect(regrouper_, &QCheckBox::toggled, this, [this](bool actif) {
        QSettings().setValue(kCleRegrouper, actif);
        reconstruire(true);
    });
    haut->addWidget(regrouper_, 0, Qt::AlignTop);
    // The core vocabulary as known words: "Masquer le vocabulaire de base (N premiers mots)".
    masquerBase_ = new QCheckBox(QStringLiteral("Masquer le &vocabulaire de base ("), fond);
    masquerBase_->setObjectName(QStringLiteral("chkMasquerBase"));
    masquerBase_->setToolTip(
        QStringLiteral("Les mots les plus fréquents du grec (Greek Core Vocabulary, Dickinson "
                       "College Commentaries), par rang"));
    masquerBase_->setChecked(QSettings().value(kCleMasquerBase, false).toBool());
    base_ = new QSpinBox(fond);
    base_->setObjectName(QStringLiteral("spnBase"));
    base_->setRange(1, kTailleBase);
    // A stored value outside the range is clamped into it, e.g. 900 becomes kTailleBase. When
    // unset, the default is the whole list.
    base_->setValue(std::clamp(QSettings().value(kCleBase, kTailleBase).toInt(), 1, kTailleBase));
    auto* finBase = new QLabel(QStringLiteral("premiers mots)"), fond);
    connect(masquerBase_, &QCheckBox::toggled, this, [this](bool actif) {
        QSettings().setValue(kCleMasquerBase, actif);
        reconstruire(false);
    });
    connect(base_, &QSpinBox::valueChanged, this, [this](int n) {
        QSettings().setValue(kCleBase, n);
        // While the box is unchecked, the count is not used, since baseMasquee is sent as 0, so no
        // rebuild is needed.
        if (masquerBase_->isChecked()) reconstruire(false);
    });
    // A row of its own: the counts' row and the settings' row are full at 200 % on a small screen.
    auto* rangBase = new QHBoxLayout;
    rangBase->addWidget(masquerBase_);
    rangBase->addWidget(base_);
    rangBase->addWidget(finBase);
    rangBase->addStretch(1);
    colonne->addLayout(reglages);
    colonne->addLayout(rangBase);

    modele_ = new ModeleLemmes(this);
    arbre_ = new QTreeView(fond);
    arbre_->setObjectName(QStringLiteral("arbreLemmes"));
    arbre_->setModel(modele_);
    arbre_->setFont(PoliceGrecque(9.75));
    arbre_->setUniformRowHeights(true);
    arbre_->setMinimumHeight(Px(2700));  // a dozen rows however small the window
    arbre_->setAlternatingRowColors(false);
    arbre_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing starts only from the double-click handler below or from F2 through changerLemme.
    arbre_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    arbre_->setContextMenuPolicy(Qt::CustomContextMenu);
    arbre_->setExpandsOnDoubleClick(false);  // a double-click opens the concordance
    arbre_->header()->setStretchLastSection(false);
    arbre_->header()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: #FFFF80; color: #C00000;"
                                                   " border: 1px solid #A0A0A0; padding: 0 3px; font-weight: bold; }"));
    // Each header readable whole; the list of forms takes the rest.
    const int largeurs[] = {Px(2400), Px(1200), Px(1000), Px(4500), Px(1200), Px(3600)};
    for (int c = 0; c < ModeleLemmes::NbColonnes; ++c)
        arbre_->setColumnWidth(c, std::max(largeurs[c], arbre_->header()->sectionSizeHint(c) + 8));
    arbre_->header()->setSectionResizeMode(ModeleLemmes::ColFormes, QHeaderView::Stretch);
    // Only the meaning column gets the delegate that keeps Enter and Escape.
    arbre_->setItemDelegateForColumn(ModeleLemmes::ColSens, new DelegueSens(arbre_));
    // A double-click on a meaning edits it; elsewhere it opens the concordance.
    connect(arbre_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The model marks meaning cells as editable, so their flags decide between editing and the
        // concordance.
        if (index.flags() & Qt::ItemIsEditable)
            arbre_->edit(index);
        else
            concordanceDuLemme();
    });
    connect(arbre_, &QWidget::customContextMenuRequested, this, [this](const QPoint& ou) {
        // A right-click outside any row shows no menu.
        if (!arbre_->indexAt(ou).isValid()) return;
        QMenu menu(this);
        // The actions are found by the object names given in creerMenus, so the menu and the
        // shortcuts run the same commands.
        menu.addAction(findChild<QAction*>(QStringLiteral("changerLemme")));
        menu.addAction(findChild<QAction*>(QStringLiteral("concordanceLemme")));
        menu.exec(arbre_->viewport()->mapToGlobal(ou));
    });

    barre_ = new BarreRecherche(*arbre_, std::make_unique<SourceLemmes>(*modele_));
    // When the bar appears or changes, it is laid out again to the central widget's inner width.
    connect(barre_, &BarreRecherche::affichageChange, this, [this] { barre_->disposerPour(largeurBarre()); });
    connect(barre_, &BarreRecherche::concordanceDemandee, this, [this](const QString& texte, bool exacte) {
        // Every form of every headword the pattern matches.
        const TableLemmes* t = modele_->table();
        if (!t || !concordance_) return;
        // The pattern is compiled once, then tested against every headword. The forms of all
        // matching rows go into a single concordance.
        const Motif motif = CompilerMotif(texte.toStdU16String(), exacte);
        std::vector<std::u16string> formes;
        for (std::size_t r = 0; r < t->nbLignes(); ++r)
            if (motif.correspond(t->lemme(r)))
                for (std::u16string& f : formesDeLaRangee(static_cast<int>(r))) formes.push_back(std::move(f));
        concordance_->concordanceDesFormes(formes, texte);
    });
    colonne->addWidget(barre_);
    colonne->addWidget(arbre_, 1);

    progression_ = CreerEtiquette(fond, QStringLiteral("lblProgression"), QString(), {}, {kBleu, kFond, police});
    colonne->addWidget(progression_);
    barreProgression_ = new QProgressBar(fond);
    barreProgression_->setObjectName(QStringLiteral("barreProgression"));
    // Range 0 to 100 × kEchelleProgression, to match the values set in suivreConstruction.
    barreProgression_->setRange(0, 100 * kEchelleProgression);
    barreProgression_->setTextVisible(false);
    colonne->addWidget(barreProgression_);

    auto* etat = new QStatusBar(this);
    etat->setObjectName(QStringLiteral("StatusBar1"));
    auto* panneau = new QLabel(QStringLiteral("Trait. Liste des lemmes"), etat);
    etat->addWidget(panneau, 1);
    setStatusBar(etat);
    // The filter catches the central widget's resizes, so the search bar can follow its width.
    fond->installEventFilter(this);
}

void frmLemmes::creerMenus() {
    // Each command is connected to a slot of this window. AjouterCommande names it, so findChild
    // can find it later.
    auto action = [this](QMenu* menu, const char* nom, const QString& texte, auto slot) {
        QAction* a = AjouterCommande(menu, nom, texte);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* fichier = menuBar()->addMenu(QStringLiteral("&Fichier"));
    fichier->setObjectName(QStringLiteral("fichier"));
    // Every command in commandes_ is disabled while a build runs and enabled again when it ends.
    commandes_ << action(fichier, "enregistrerLemmes", QStringLiteral("&Enregistrer la liste des lemmes…"),
                         &frmLemmes::EnregistrerLemmes);
    commandes_ << action(fichier, "enregistrerClasseurLemmes", kTexteCommandeClasseur, &frmLemmes::enregistrerClasseur);
    commandes_ << action(fichier, "lexiquePersonnel", QStringLiteral("&Lexique personnel…"), &frmLemmes::lexiquePersonnel);
    commandes_ << action(fichier, "glossairePersonnel", QStringLiteral("&Glossaire personnel…"),
                         &frmLemmes::glossairePersonnel);
    commandes_ << action(fichier, "importerGlossaire", QStringLiteral("&Importer un glossaire…"),
                         &frmLemmes::importerGlossaire);
    commandes_ << action(fichier, "ficheVocabulaire", QStringLiteral("Fiche de &vocabulaire…"),
                         &frmLemmes::ficheVocabulaire);
    fichier->addSeparator();
    // Close is left out of commandes_, so the window can be closed during a build.
    action(fichier, "fermer", QStringLiteral("&Fermer"), &QWidget::close);

    QMenu* outils = menuBar()->addMenu(QStringLiteral("&Outils"));
    outils->setObjectName(QStringLiteral("outils"));
    QAction* rechercher = action(outils, "rechercher", QStringLiteral("&Rechercher un lemme..."), [this] { barre_->ouvrir(); });
    rechercher->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction* concordance =
        action(outils, "concordanceLemme", QStringLiteral("&Concordance du lemme"), &frmLemmes::concordanceDuLemme);
    // The menu item shows Enter, but Return, the main keyboard key, works as well.
    concordance->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    concordance->setShortcutContext(Qt::WidgetWithChildrenShortcut);  // the tree's Enter only
    // The shortcut context applies to the widget the action is added to, so Enter and F2 work only
    // while the tree or one of its children has focus.
    arbre_->addAction(concordance);
    QAction* changer = action(outils, "changerLemme", QStringLiteral("Changer le &lemme…"), &frmLemmes::changerLemme);
    changer->setShortcut(QKeySequence(Qt::Key_F2));
    changer->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    arbre_->addAction(changer);
    outils->addSeparator();
    commandes_ << rechercher << concordance << changer;
    commandes_ << action(outils, "motsConnus", QStringLiteral("&Mots connus…"), &frmLemmes::motsConnus);
    // Kept apart so that, after each build, it can be enabled only when a known-words file is set.
    oublier_ = action(outils, "oublierMotsConnus", QStringLiteral("&Oublier les mots connus"), &frmLemmes::oublierMotsConnus);
    commandes_ << oublier_;
    // Everything starts disabled until the first build ends.
    for (QAction* a : commandes_) a->setEnabled(false);
}

// The central widget's width minus its layout's left and right margins.
int frmLemmes::largeurBarre() const {
    const QMargins marges = centralWidget()->layout()->contentsMargins();
    return centralWidget()->width() - marges.left() - marges.right();
}

bool frmLemmes::eventFilter(QObject* objet, QEvent* event) {
    // While the bar is hidden, it is left alone; it is laid out when it next appears.
    if (objet == centralWidget() && event->type() == QEvent::Resize && !barre_->isHidden())
        barre_->disposerPour(largeurBarre());
    return QMainWindow::eventFilter(objet, event);
}

void frmLemmes::lirePersonnel(const QString& chemin) {
    cheminPersonnel_ = chemin;
    // The lexicon is reset to empty and readable first, so a missing file simply means an empty
    // lexicon.
    personnel_ = LexiquePersonnel();
    personnelLisible_ = true;
    if (!QFileInfo::exists(chemin)) return;  // created at the first correction
    try {
        personnel_ = LexiquePersonnel::Lire(CheminLocal(chemin));
    } catch (const ErreurFichier& e) {
        // While the file is unreadable, changerLemme refuses corrections, so saving cannot write
        // an empty lexicon over the file.
        personnelLisible_ = false;
        services_.afficherMessage(this, QString::fromStdString(e.what()));
    }
}

void frmLemmes::reconstruire(bool relire) {
    // Destroying the build cancels it and waits for its thread, which ends at its next checkpoint.
    construction_.reset();  // cancels a build under way
    DemandeLemmes demande;
    demande.formes = formes_;
    demande.cheminLexique = CheminLexiqueParDefaut(DossierProgrammeCourant());
    // With relire, both reusable steps are dropped and the build starts again from the lexicon.
    if (relire) {
        lemmatiseur_.reset();
        complete_.reset();
    }
    // The personal lexicon is copied into the request only when a new lemmatiser will be built
    // from it.
    if (!lemmatiseur_) demande.personnel = personnel_;
    demande.lemmatiseur = lemmatiseur_;
    demande.complete = complete_;
    demande.regrouper = regrouper_->isChecked();
    demande.frequentsMasques = static_cast<std::size_t>(frequents_->value());
    // A count of 0 means no core-vocabulary headwords are hidden.
    demande.baseMasquee = masquerBase_->isChecked() ? static_cast<std::size_t>(base_->value()) : 0;
    demande.cheminConnus = CheminLocal(QSettings().value(kCleConnus).toString());
    // The indices follow the order of the items added to ordre_ in creerControles: 0 alphabétique,
    // 1 fréquences, 2 a tergo, 3 apparition.
    switch (ordre_->currentIndex()) {
    case 1: demande.ordre = OrdreTri::Frequences; break;
    case 2: demande.ordre = OrdreTri::ATergo; break;
    case 3: demande.ordre = OrdreTri::Apparition; break;
    default: demande.ordre = OrdreTri::Alphabetique; break;
    }
    for (QAction* a : commandes_) a->setEnabled(false);
    // The first message depends on whether the lexicon has to be loaded.
    progression_->setText(lemmatiseur_ ? QStringLiteral("Veuillez patienter. Regroupement des formes par lemme...")
                                       : QStringLiteral("Veuillez patienter. Chargement du lexique..."));
    barreProgression_->setValue(0);
    progression_->show();
    barreProgression_->show();
    construction_ = std::make_unique<ConstructionLemmes>(std::move(demande));
    suivi_->start(kIntervalleSuivi);
}

void frmLemmes::suivreConstruction() {
    // construction_ is not checked for null here. The timer runs only between reconstruire and
    // terminerConstruction or closeEvent, which stop it.
    switch (construction_->phase()) {
    // While the lexicon loads, no percentage is reported, so the display stays as it is.
    case ConstructionLemmes::Phase::Lexique: return;
    case ConstructionLemmes::Phase::Lemmes:
        progression_->setText(QStringLiteral("Veuillez patienter. Regroupement des formes par lemme..."));
        // For example, a percentage of 42.3 sets the bar to 4230 of 10000.
        barreProgression_->setValue(qRound(construction_->pourcentage() * kEchelleProgression));
        return;
    // Pret, Annulee and Echec all end the polling.
    default: terminerConstruction();
    }
}

void frmLemmes::terminerConstruction() {
    suivi_->stop();
    // Moving the build out clears construction_ first, so estPret and the command guards already
    // see no build. The build object is destroyed when this function returns.
    std::unique_ptr<ConstructionLemmes> fini = std::move(construction_);
    progression_->hide();
    barreProgression_->hide();
    // Any end other than Pret shows the memory message and closes the window.
    if (fini->phase() != ConstructionLemmes::Phase::Pret) {
        services_.afficherMessage(this, QStringLiteral("La mémoire est insuffisante pour construire la liste des "
                                                       "lemmes de ce texte."));
        close();
        return;
    }
    const ResultatLemmes& r = fini->resultat();
    // Both are kept so that the next rebuild with relire false can skip loading and lookup.
    lemmatiseur_ = r.lemmatiseur;
    complete_ = r.complete;
    modele_->montrer(r.table, r.lemmatiseur);
    montrerComptes();
    for (QAction* a : commandes_) a->setEnabled(true);
    oublier_->setEnabled(!QSettings().value(kCleConnus).toString().isEmpty());
    // std::exchange clears the pending form, so a later rebuild does not select it again.
    if (aSelectionner_ != 0) selectionnerForme(std::exchange(aSelectionner_, 0));
    if (!barre_->isHidden()) barre_->actualiser();
    // Warnings are shown after the list is on screen, so the list is visible behind the message.
    if (!r.avertissement.empty()) services_.afficherMessage(this, QString::fromStdString(r.avertissement));
    emit pret();
}

void frmLemmes::montrerComptes() {
    if (const TableLemmes* t = modele_->table()) comptes_->setText(TexteComptesLemmes(*t));
}

// Unfolds the headword of the form `numero` of the vocabulary list and makes the form current.
void frmLemmes::selectionnerForme(std::uint32_t numero) {
    const TableLemmes* t = modele_->table();
    for (std::size_t r = 0; t && r < t->nbLignes(); ++r)
        for (std::size_t i = 0; i < t->nbFormes(r); ++i) {
            if (t->forme(r, i).numero != numero) continue;
            const QModelIndex parent = modele_->index(static_cast<int>(r), 0);
            arbre_->expand(parent);
            // The form's index as row i under its headword.
            const QModelIndex cible = modele_->index(static_cast<int>(i), 0, parent);
            arbre_->setCurrentIndex(cible);
            arbre_->scrollTo(cible);
            return;
        }
}

std::vector<std::u16string> frmLemmes::formesDeLaRangee(int rangee) const {
    std::vector<std::u16string> formes;
    const TableLemmes* t = modele_->table();
    // A missing table or an out-of-range row gives an empty list.
    if (!t || rangee < 0 || static_cast<std::size_t>(rangee) >= t->nbLignes()) return formes;
    for (std::size_t i = 0; i < t->nbFormes(static_cast<std::size_t>(rangee)); ++i)
        formes.emplace_back(t->forme(static_cast<std::size_t>(rangee), i).forme);
    return formes;
}

void frmLemmes::concordanceDuLemme() {
    const QModelIndex courant = arbre_->currentIndex();
    const TableLemmes* t = modele_->table();
    if (!courant.isValid() || !t || !concordance_) return;
    const int rangee = ModeleLemmes::rangee(courant);
    // formeDe is negative on a headword row and gives the form's position on a form row.
    const int forme = ModeleLemmes::formeDe(courant);
    if (forme >= 0) {
        const std::u16string_view f = t->forme(static_cast<std::size_t>(rangee), static_cast<std::size_t>(forme)).forme;
        // On a form row, the concordance shows only that form.
        concordance_->concordanceDesFormes({std::u16string(f)}, qs(f));
        return;
    }
    concordance_->concordanceDesFormes(formesDeLaRangee(rangee), qs(t->lemme(static_cast<std::size_t>(rangee))));
}

void frmLemmes::changerLemme() {
    const QModelIndex courant = arbre_->currentIndex();
    const TableLemmes* t = modele_->table();
    // No correction is made during a build, because the table shown is about to be replaced.
    if (!courant.isValid() || !t || construction_) return;
    if (courant.flags() & Qt::ItemIsEditable) {  // F2 on a meaning edits the meaning
        arbre_->edit(courant);
        return;
    }
    if (!personnelLisible_) {
        services_.afficherMessage(this, QStringLiteral("Le lexique personnel « %1 » n'a pas pu être lu : corrigez-le "
                                                       "ou ouvrez-en un autre (Fichier > Lexique personnel…).")
                                            .arg(cheminPersonnel_));
        return;
    }
    const auto rangee = static_cast<std::size_t>(ModeleLemmes::rangee(courant));
    const int forme = ModeleLemmes::formeDe(courant);
    std::vector<std::u16string> formes;
    std::uint32_t numero = 0;
    // A form row corrects only that form. A headword row corrects all its forms and keeps its
    // first form's number, so the same place can be selected again after the rebuild.
    if (forme >= 0) {
        const TableLemmes::FormeDuLemme f = t->forme(rangee, static_cast<std::size_t>(forme));
        formes.emplace_back(f.forme);
        numero = f.numero;
    } else {
        formes = formesDeLaRangee(static_cast<int>(rangee));
        numero = t->forme(rangee, 0).numero;
    }
    const QString lemme = forme >= 0 ? qs(t->lemmeDeForme(numero)) : qs(t->lemme(rangee));
    const QString question =
        formes.size() == 1
            ? QStringLiteral("Lemme de la forme « %1 » (vide : celui du lexique) :").arg(qs(formes[0]))
            : QStringLiteral("Lemme des %1 formes de « %2 » (vide : celui du lexique) :").arg(formes.size()).arg(lemme);
    std::optional<QString> reponse =
        services_.demanderTexte(this, question, QStringLiteral("Changer le lemme"), lemme.isEmpty() ? qs(formes[0]) : lemme);
    SaisieLemme saisie;
    // Beta Code is shown in Greek, to be confirmed (or corrected) before it is kept.
    for (; reponse; reponse = services_.demanderTexte(this, question + QStringLiteral("\n(Beta Code lu : %1)").arg(qs(saisie.lemme)),
                                                       QStringLiteral("Changer le lemme"), qs(saisie.lemme))) {
        saisie = LireSaisieLemme(reponse->toStdU16String());
        if (!saisie.refus.empty()) {
            services_.afficherMessage(this, QString::fromStdString(saisie.refus));
            return;
        }
        if (!saisie.betaCode) break;
    }
    if (!reponse) return;
    const QString nouveau = qs(saisie.lemme);

    // Applied to a copy, saved, and only then kept: a failure leaves the lexicon and the file as they were.
    LexiquePersonnel copie = personnel_;
    try {
        for (const std::u16string& f : formes) {
            // An empty answer removes the personal entry, so the form falls back to the lexicon's
            // headword.
            if (nouveau.isEmpty())
                copie.retirer(f);
            else
                copie.definir(f, nouveau.toStdU16String());
        }
        // Creates the folder first, since the default path in the application data folder may not
        // exist yet.
        QDir().mkpath(QFileInfo(cheminPersonnel_).absolutePath());
        copie.enregistrer(CheminLocal(cheminPersonnel_));
    } catch (const std::invalid_argument& e) {
        services_.afficherMessage(this, QString::fromStdString(e.what()));
        return;
    } catch (const ErreurFichier& e) {
        services_.afficherMessage(this, QString::fromStdString(e.what()));
        return;
    }
    personnel_ = std::move(copie);
    // The corrected form is selected again when the rebuild ends.
    aSelectionner_ = numero;
    // relire is true because the personal lexicon is built into the lemmatiser.
    reconstruire(true);
}

void frmLemmes::lexiquePersonnel() {
    const QString texte = QStringLiteral("Votre lexique personnel (%1) est le fichier :\n%2\n\nOuvrir un autre lexique "
                                         "personnel ?")
                              .arg(personnel_.taille() > 1 ? QStringLiteral("%1 entrées").arg(personnel_.taille())
                                                           : QStringLiteral("%1 entrée").arg(personnel_.taille()),
                                   QDir::toNativeSeparators(cheminPersonnel_));
    if (services_.demanderOuiNon(this, texte, QStringLiteral("Lexique personnel")) == Reponse::Non) return;
    const QString chemin = services_.choisirFichierOuvrir(this, kFiltreTextes);
    if (chemin.isEmpty()) return;
    try {
        // The file is read into a local first, so a read error leaves the current lexicon and path
        // in place.
        LexiquePersonnel lu = LexiquePersonnel::Lire(CheminLocal(chemin));
        personnel_ = std::move(lu);
    } catch (const ErreurFichier& e) {
        services_.afficherMessage(this, QString::fromStdString(e.what()));
        return;
    }
    cheminPersonnel_ = chemin;
    personnelLisible_ = true;
    // The chosen path is saved only after a successful read, so it is used at the next start.
    QSettings().setValue(kClePersonnel, chemin);
    reconstruire(true);
}

void frmLemmes::lireGlossaire(const QString& chemin) {
    cheminGlossaire_ = chemin;
    // Reset to an empty, readable glossary first, so a missing file means no personal meanings.
    glossaire_ = std::make_shared<const Glossaire>();
    glossaireLisible_ = true;
    if (!QFileInfo::exists(chemin)) return;  // created at the first meaning
    try {
        glossaire_ = std::make_shared<const Glossaire>(Glossaire::Lire(CheminLocal(chemin)));
    } catch (const ErreurFichier& e) {
        glossaireLisible_ = false;
        services_.afficherMessage(this, QString::fromStdString(e.what()));
    }
}

void frmLemmes::montrerGlossaires() {
    // A fresh set is built each time and handed to the model, with the personal glossary added
    // before the shipped ones.
    auto glossaires = std::make_shared<Glossaires>();
    glossaires->ajouter(u"personnel", u"", glossaire_);
    for (const GlossaireFourni& f : fournis_)
        glossaires->ajouter(f.source, std::u16string(LangueGlossairesFournis), f.glossaire);
    modele_->definirGlossaires(std::move(glossaires));
}

bool frmLemmes::garderGlossaire(Glossaire copie) {
    // While the file is unreadable, nothing is saved, so an empty glossary is never written over
    // it.
    if (!glossaireLisible_) {
        services_.afficherMessage(this, QStringLiteral("Le glossaire personnel « %1 » n'a pas pu être lu : "
                                                       "corrigez-le ou ouvrez-en un autre (Fichier > Glossaire "
                                                       "personnel…).")
                                            .arg(cheminGlossaire_));
        return false;
    }
    try {
        QDir().mkpath(QFileInfo(cheminGlossaire_).absolutePath());
        copie.enregistrer(CheminLocal(cheminGlossaire_));
    } catch (const ErreurFichier& e) {
        services_.afficherMessage(this, QString::fromStdString(e.what()));
        return false;
    }
    // A new shared glossary replaces the old one. montrerGlossaires then hands the model a set
    // that holds it.
    glossaire_ = std::make_shared<const Glossaire>(std::move(copie));
    montrerGlossaires();
    return true;
}

bool frmLemmes::modifierSens(std::size_t ligne, const QString& sens) {
    const TableLemmes* t = modele_->table();
    // Returns false, and so keeps nothing, when there is no table or the row is out of range.
    if (!t || ligne >= t->nbLignes()) return false;
    const std::u16string_view lemme = t->lemme(ligne);
    // Applied to a copy, saved, and only then kept: a failure leaves the glossary and the file as they were.
    Glossaire copie = *glossaire_;
    if (sens.trimmed().isEmpty()) {
        // A blank meaning removes the user's entry. When there was none, nothing is saved.
        if (!copie.retirer(lemme)) return false;  // nothing of the user's to remove
    } else {
        try {
            copie.definir(lemme, sens.toStdU16String());
        } catch (const std::invalid_argument& e) {
            services_.afficherMessage(this, QString::fromStdString(e.what()));
            return false;
        }
        // Retyping the same meaning changes nothing, so it returns false before any save.
        if (const std::u16string* avant = glossaire_->chercher(lemme); avant && *avant == *copie.chercher(lemme))
            return false;
    }
    return garderGlossaire(std::move(copie));
}

void frmLemmes::glossairePersonnel() {
    const QString texte = QStringLiteral(
                              "Votre glossaire personnel (%1) est le fichier :\n%2\n\nOuvrir un autre "
                              "glossaire personnel ?")
                              .arg(glossaire_->taille() > 1 ? QStringLiteral("%1 entrées").arg(glossaire_->taille())
                                                            : QStringLiteral("%1 entrée").arg(glossaire_->taille()),
                                   QDir::toNativeSeparators(cheminGlossaire_));
    if (services_.demanderOuiNon(this, texte, QStringLiteral("Glossaire personnel")) == Reponse::Non) return;
    const QString chemin = services_.choisirFichierOuvrir(this, kFiltreTextes);
    if (chemin.isEmpty()) return;
    try {
        // glossaire_ is replaced only when the read succeeds. A failure keeps the current glossary
        // and path.
        glossaire_ = std::make_shared<const Glossaire>(Glossaire::Lire(CheminLocal(chemin)));
    } catch (const ErreurFichier& e) {
        services_.afficherMessage(this, QString::fromStdString(e.what()));
        return;
    }
    cheminGlossaire_ = chemin;
    glossaireLisible_ = true;
    QSettings().setValue(kCleGlossaire, chemin);
    montrerGlossaires();
}

void frmLemmes::importerGlossaire() {
    const QString chemin = services_.choisirFichierOuvrir(this, kFiltreTextes);
    if (chemin.isEmpty()) return;
    Glossaire copie = *glossaire_;
    BilanImport bilan;
    try {
        // The import works on a copy, so a failure while reading leaves the glossary as it was.
        bilan = ImporterGlossaire(copie, ChargerTableUtilisateur(CheminLocal(chemin), "Glossaire"));
    } catch (const ErreurFichier& e) {
        services_.afficherMessage(this, QString::fromStdString(e.what()));
        return;
    }
    // A save is made only when an entry was added or replaced. If that save fails, its message has
    // been shown and no report follows.
    if ((bilan.ajoutees > 0 || bilan.remplacees > 0) && !garderGlossaire(std::move(copie))) return;
    // For example, compte(1, …) gives "1 entrée ajoutée" and compte(3, …) gives "3 entrées
    // ajoutées".
    const auto compte = [](std::size_t n, const char* un, const char* plusieurs) {
        return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n > 1 ? plusieurs : un);
    };
    QString texte = QStringLiteral("Glossaire « %1 » importé dans le glossaire personnel : %2, %3, %4, %5.")
                        .arg(QFileInfo(chemin).fileName(), compte(bilan.ajoutees, "entrée ajoutée", "entrées ajoutées"),
                             compte(bilan.remplacees, "remplacée", "remplacées"),
                             compte(bilan.inchangees, "déjà présente", "déjà présentes"),
                             compte(bilan.refus.size(), "refusée", "refusées"));
    constexpr std::size_t kRefusMontres = 10;
    // At most 10 refusals are listed, e.g. 13 refusals show 10 lines and then "…".
    for (std::size_t i = 0; i < bilan.refus.size() && i < kRefusMontres; ++i)
        texte += QStringLiteral("\n") + QString::fromStdString(bilan.refus[i]);
    if (bilan.refus.size() > kRefusMontres) texte += QStringLiteral("\n…");
    services_.afficherMessage(this, texte, QStringLiteral("Importer un glossaire"));
}

void frmLemmes::ficheVocabulaire() {
    const TableLemmes* t = modele_->table();
    if (!t || construction_) return;
    const QString propose =
        cheminTexte_.isEmpty() ? QString() : QFileInfo(cheminTexte_).completeBaseName() + QStringLiteral("-fiche.pdf");
    const QString chemin =
        ChoisirFichierSortie(services_, this, kFiltreFiches, propose, {QStringLiteral(".pdf"), QStringLiteral(".odt")});
    if (chemin.isEmpty()) return;
    // The title is the caller's reference when it gives one, otherwise the text file's name.
    std::u16string titre = reference_ ? reference_() : std::u16string();
    if (titre.empty() && !cheminTexte_.isEmpty()) titre = QFileInfo(cheminTexte_).fileName().toStdU16String();
    const FicheVocabulaire fiche = FicheDeLemmes(*t, modele_->glossaires(), titre);
    // The extension decides the format, ignoring case. Any path not ending in .odt is written as
    // PDF.
    const bool odt = chemin.endsWith(QStringLiteral(".odt"), Qt::CaseInsensitive);
    EnregistrerSous(services_, this, chemin, [&](const std::string& local) {
        const QByteArray octets = odt ? FicheOdt(fiche) : FichePdf(fiche);
        // Empty bytes are turned into a file error, so nothing is written.
        if (octets.isEmpty()) LeverErreurFichier("Impossible d'enregistrer le fichier", local, "le document est vide");
        // The whole document is written through RemplacerFichier in a single write.
        RemplacerFichier(local, [&](SortieOctets& sortie) {
            sortie.ecrire(std::string_view(octets.constData(), static_cast<std::size_t>(octets.size())));
        });
    });
}

void frmLemmes::motsConnus() {
    const QString chemin = services_.choisirFichierOuvrir(this, kFiltreTextes);
    if (chemin.isEmpty()) return;
    // Only the path is stored; the file itself is read by the next build.
    QSettings().setValue(kCleConnus, chemin);
    connus_->setText(QFileInfo(chemin).fileName());
    // Known words only hide rows, so the lemmatiser and the full table are reused.
    reconstruire(false);
}

void frmLemmes::oublierMotsConnus() {
    // Removing the key means the next request sends no known-words file.
    QSettings().remove(kCleConnus);
    connus_->clear();
    reconstruire(false);
}

void frmLemmes::EnregistrerLemmes() {
    const TableLemmes* t = modele_->table();
    // Nothing is saved while a build runs or before the first table exists.
    if (!t || construction_) return;
    const QString chemin = ChoisirFichierSortie(services_, this, kFiltreListes, NomListeLemmes(cheminTexte_));
    if (chemin.isEmpty()) return;
    const std::u16string reference = reference_ ? reference_() : std::u16string();
    // The table pointer stays valid during the save, because no build can start while the modal
    // dialogs run.
    EnregistrerSous(services_, this, chemin,
                    [&](const std::string& local) { EnregistrerListeLemmes(*t, reference, local); });
}

void frmLemmes::enregistrerClasseur() {
    const TableLemmes* t = modele_->table();
    if (!t || construction_) return;
    // The workbook holds one sheet of lemmas, named from the text's path with the suffix -lemmes.
    EnregistrerEnClasseur(services_, this, NomClasseur(cheminTexte_, QStringLiteral("-lemmes")),
                          reference_ ? reference_() : std::u16string(),
                          [t](Classeur& classeur) { classeur.ajouterLemmes(*t); });
}

void frmLemmes::closeEvent(QCloseEvent* event) {
    // The geometry is saved before the child windows are closed.
    RetenirGeometrie(*this, QStringLiteral("lemmes"));
    FermerFenetresFilles(*this);
    // The timer is stopped before the build is reset, since suivreConstruction does not check
    // construction_ for null.
    suivi_->stop();
    // Cancels any running build and waits for its thread before the window is deleted.
    construction_.reset();
    event->accept();
}

}  // namespace pelvaro
