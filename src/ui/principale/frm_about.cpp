/*
 * Builds a fixed-size About dialog from absolute rectangles given in twips and converted with Px,
 * over a flat background. Its credits box is filled by creerCredits from a table of labels. Its
 * rules are drawn in paintEvent on top of the dialog's own painting. The OK, system-information
 * and sources buttons reach back to the ServicesFenetres held by reference, which shows messages,
 * so it must outlive the dialog.
 */
#include "ui/principale/frm_about.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "ui/commun/apparence.h"
#include "ui/principale/credits.h"
#include "ui/commun/images.h"
#include "ui/principale/infos_systeme.h"
#include "ui/commun/services.h"
#include "version.h"

namespace pelvaro {
namespace {

const QColor kFond(0xFF, 0xFF, 0xC0);
const QColor kFondCredits(0xFF, 0xE0, 0xC0);
const QColor kBande(0x80, 0x80, 0xFF);
const QColor kGris(0x80, 0x80, 0x80);
const QColor kRouge(0xFF, 0x00, 0x00);
// Added to the dialog's height: 4365 + 660 = 5025 twips, enough for the licence label (4410 + 540
// = 4950) and the Sources button (4500 + 345 = 4845).
constexpr int kBandeLexique = 660;  // twips added under the buttons for the lexicon's licence

}  // namespace

// Adjacent literals join at compile time, so PELVARO_VERSION must expand to a string literal.
QString frmAbout::texteVersion() { return QStringLiteral("Version " PELVARO_VERSION); }

frmAbout::frmAbout(ServicesFenetres& services, QWidget* parent) : QDialog(parent), services_(services) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Projet Pelvaro - A propos de"));
    setWindowIcon(IconeProgramme());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Px(7740), Px(4365 + kBandeLexique));
    move(Px(480), Px(1275));
    DonnerFond(this, kFond);

    const QFont titre = PoliceTimes(24, true);
    CreerEtiquette(this, QStringLiteral("Label1"), QStringLiteral("Liste du vocabulaire"), RectTwips(240, 120, 7215, 615),
                   {Qt::white, kBande, titre, Qt::AlignCenter, false});
    // Same rectangle and text as Label1; being created later, this sibling stacks above it, so its
    // transparent background lets Label1's band show through.
    CreerEtiquette(this, QStringLiteral("Label2"), QStringLiteral("Liste du vocabulaire"), RectTwips(240, 120, 7215, 615),
                   {palette().color(QPalette::WindowText), Qt::transparent, titre, Qt::AlignCenter, true});

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setGeometry(RectTwips(0, 960, 2295, 2655));
    logo->setScaledContents(true);
    // The pixmap is asked at the label's size, so it must come after setGeometry;
    // setScaledContents keeps it filling the label if the size changes.
    logo->setPixmap(Logo(logo->size()));

    CreerEtiquette(this, QStringLiteral("lblVersion"), texteVersion(), RectTwips(3480, 1080, 2805, 375),
                   {Qt::blue, kFondCredits, PoliceTimes(14.25, true, true), Qt::AlignCenter, true});

    creerCredits();

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setGeometry(RectTwips(3120, 3960, 1260, 345));
    ok->setFont(PoliceSansSerif(8));
    ok->setDefault(true);  // Enter; Escape closes a QDialog by itself
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* infos = new QPushButton(QStringLiteral("&Infos système..."), this);
    infos->setObjectName(QStringLiteral("cmdSysInfo"));
    infos->setGeometry(RectTwips(4800, 3960, 1245, 345));
    infos->setFont(PoliceSansSerif(8));
    // A QDialog push button is auto-default, so one with focus would take Enter from OK; turning
    // that off keeps Enter on OK.
    infos->setAutoDefault(false);
    connect(infos, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    // Laid in the band that kBandeLexique adds below the OK and system-information row.
    QLabel* licence = CreerEtiquette(this, QStringLiteral("lblLexique"), credits::LexiqueCourt(),
                                     RectTwips(240, 4410, 5520, 540), {Qt::black, Qt::transparent, PoliceSansSerif(8)});
    licence->setWordWrap(true);
    auto* sources = new QPushButton(QStringLiteral("&Sources..."), this);
    sources->setObjectName(QStringLiteral("cmdSourcesLexique"));
    sources->setGeometry(RectTwips(5880, 4500, 1620, 345));
    sources->setFont(PoliceSansSerif(8));
    sources->setAutoDefault(false);
    connect(sources, &QPushButton::clicked, this, [this] {
        services_.afficherMessage(this, credits::LexiqueSources(), QStringLiteral("Sources du lexique"));
    });
}

void frmAbout::creerCredits() {
    auto* cadre = new QGroupBox(QStringLiteral("Crédits"), this);
    cadre->setObjectName(QStringLiteral("Frame1"));
    cadre->setGeometry(RectTwips(2400, 1680, 4815, 2175));
    cadre->setFont(PoliceTimes(9.75, true, true));
    // The top margin leaves room above the border for the title, which is placed in that margin
    // with the origin set to margin.
    cadre->setStyleSheet(QStringLiteral("QGroupBox#Frame1 { background: #FFE0C0; border: 1px solid #808080;"
                                        " margin-top: 7px; }"
                                        "QGroupBox#Frame1::title { color: #FF0000; subcontrol-origin: margin;"
                                        " left: 8px; padding: 0 2px; }"));

    const QFont normal = PoliceTimes(9.75, true);
    const QFont italique = PoliceTimes(9.75, true, true);
    const QColor bleuFonce(0x00, 0x00, 0xC0);
    struct Ligne {
        const char* nom;
        QString texte;
        QRect place;
        QColor couleur;
        QFont police;
    };
    // Each row is a fixed caption or a text from credits, created in this order as children of the
    // frame; positions are relative to the frame.
    const Ligne lignes[] = {
        {"Label4", QStringLiteral("Responsable: "), RectTwips(120, 360, 1095, 225), Qt::black, normal},
        {"Label5", credits::Responsable(), RectTwips(1320, 360, 1815, 225), kRouge, italique},
        {"Label3", QStringLiteral("Réalisation :"), RectTwips(120, 600, 1215, 225), Qt::black, normal},
        {"Label6", credits::Realisation(), RectTwips(1320, 600, 1455, 225), kRouge, italique},
        {"Label7", credits::Service(), RectTwips(360, 840, 2895, 255), bleuFonce, normal},
        {"Label8", credits::Faculte(), RectTwips(360, 1080, 2895, 225), bleuFonce, normal},
        {"Label9", credits::Universite(), RectTwips(360, 1320, 4335, 225), bleuFonce, normal},
        {"Label10", QStringLiteral("Courriel:"), RectTwips(120, 1560, 975, 225), Qt::black, normal},
        {"Label11", credits::Courriel(), RectTwips(1320, 1560, 1935, 225), kRouge, italique},
        {"Label12", QStringLiteral("Site:"), RectTwips(120, 1800, 735, 225), Qt::black, normal},
        {"Label13", credits::Site(), RectTwips(600, 1800, 4095, 225), kRouge, italique},
    };
    for (const Ligne& l : lignes)
        CreerEtiquette(cadre, QLatin1String(l.nom), l.texte, l.place, {l.couleur, Qt::transparent, l.police});
}

// Runs the base painting first, then draws over the dialog's background; child widgets are painted
// afterwards and cover any part of a rule beneath them.
void frmAbout::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    // Two etched rules: Line1 elements 0-1 at 960 twips, elements 2-4 at 1560 twips.
    const int x1 = Px(2400), x2 = Px(7440);
    auto trait = [&](int y, const QColor& c, int largeur) {
        p.setPen(QPen(c, largeur));
        p.drawLine(x1, y, x2, y);
    };
    // At the same y a later stroke covers an earlier one, so here the 1-pixel grey pen ends on top
    // of the 2-pixel white one.
    const int y1 = Px(960);
    trait(y1, Qt::white, 2);
    trait(y1, kGris, 1);
    const int y2 = Px(1560);
    trait(y2, kGris, 2);
    // One pixel lower than the grey stroke above, so part of the white stroke stays visible below
    // the grey line.
    trait(y2 + 1, Qt::white, 2);
    trait(y2, kGris, 1);
}

void frmAbout::StartSysInfo() {
    // When LancerInfosSysteme reports failure, a message tells the user instead; nothing else is
    // done.
    if (!LancerInfosSysteme())
        services_.afficherMessage(this, QStringLiteral("Les informations système ne sont pas disponibles actuellement"));
}

}  // namespace pelvaro
