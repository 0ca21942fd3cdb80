/*
 * Shows a frameless splash window that closes itself after three seconds, at the first key giving
 * a character, or at a mouse press anywhere on its frame. The three paths meet in fermer, which
 * runs only once and then calls the ouvrirPrincipale callback given at construction. Because the
 * splash deletes itself on close, that callback is the only way control passes on to the main
 * window.
 */
#include "ui/principale/frm_splash.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include "ui/commun/apparence.h"
#include "ui/principale/credits.h"
#include "ui/commun/images.h"
#include "version.h"

namespace pelvaro {
namespace {

const QColor kFond(0xFF, 0xFF, 0xC0);
const QColor kBande(0x80, 0x80, 0xFF);

}  // namespace

frmSplash::frmSplash(std::function<void()> ouvrirPrincipale, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), ouvrirPrincipale_(std::move(ouvrirPrincipale)) {
    setObjectName(QStringLiteral("frmSplash"));
    // close() then schedules deletion instead of deleting at once, so fermer can still call the
    // member callback after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(IconeProgramme());
    setFixedSize(Px(7275), Px(4110));
    move(Px(1845), Px(1785));
    DonnerFond(this, kFond);
    // Without keyboard focus the splash would never get the key presses that close it.
    setFocusPolicy(Qt::StrongFocus);

    auto* cadre = new QFrame(this);
    cadre->setObjectName(QStringLiteral("Frame1"));
    cadre->setGeometry(RectTwips(120, 0, 7080, 4050));
    cadre->setFrameStyle(QFrame::Box | QFrame::Sunken);
    DonnerFond(cadre, kFond);
    // Clicks on the labels and pictures reach the frame, which closes the splash.
    cadre->installEventFilter(this);

    auto* logo = new QLabel(cadre);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setGeometry(RectTwips(120, 480, 2295, 2655));
    logo->setScaledContents(true);
    logo->setPixmap(Logo(logo->size()));

    const QFont titre = PoliceTimes(24, true);
    const QFont moyen = PoliceTimes(18, true);
    const QFont petit = PoliceTimes(12, true, true);
    CreerEtiquette(cadre, QStringLiteral("Label1"), QStringLiteral("PELVARO"), RectTwips(2280, 480, 4215, 1095),
                   {Qt::white, kBande, titre, Qt::AlignCenter});
    CreerEtiquette(cadre, QStringLiteral("Label5"), QStringLiteral("PELVARO"), RectTwips(2280, 480, 4215, 1095),
                   {Qt::black, Qt::transparent, titre, Qt::AlignCenter, true});
    // An empty label serving only as the band; Label8, created next and slightly inset, draws the
    // text over it with a transparent background.
    CreerEtiquette(cadre, QStringLiteral("Label9"), QString(), RectTwips(2400, 1800, 3495, 375), {Qt::white, kBande, moyen});
    CreerEtiquette(cadre, QStringLiteral("Label8"), QStringLiteral("Liste du vocabulaire"),
                   RectTwips(2520, 1800, 3255, 375), {Qt::white, Qt::transparent, moyen, Qt::AlignCenter});
    CreerEtiquette(cadre, QStringLiteral("Label7"), QString(), RectTwips(3120, 2280, 2175, 375), {Qt::white, kBande, moyen});
    CreerEtiquette(cadre, QStringLiteral("Label2"), QStringLiteral("Version " PELVARO_VERSION_SHORT),
                   RectTwips(3120, 2280, 2175, 375),
                   {Qt::white, Qt::transparent, moyen, Qt::AlignCenter});

    auto* image = new QLabel(cadre);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(RectTwips(6000, 2040, 780, 1380));
    image->setScaledContents(true);
    image->setPixmap(SecondeImage(image->size()));

    const Qt::Alignment droite = Qt::AlignRight | Qt::AlignVCenter;
    CreerEtiquette(cadre, QStringLiteral("Label6"), QStringLiteral("Août 2005"), RectTwips(1440, 2760, 3735, 375),
                   {QColor(0x00, 0x00, 0x80), Qt::transparent, petit, droite});
    CreerEtiquette(cadre, QStringLiteral("Label3"), QStringLiteral("Windows 2000 & XP"), RectTwips(600, 3120, 3735, 375),
                   {QColor(0xFF, 0x00, 0x00), Qt::transparent, petit, droite});
    CreerEtiquette(cadre, QStringLiteral("Label4"), credits::Bandeau(), RectTwips(120, 3600, 6855, 255),
                   {Qt::white, Qt::blue, PoliceTimes(9.75, true), Qt::AlignCenter});

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setSingleShot(true);
    // Single shot: after 3000 ms the timer calls fermer once, unless a key or click got there
    // first.
    Timer1_->setInterval(3000);
    connect(Timer1_, &QTimer::timeout, this, &frmSplash::fermer);
    Timer1_->start();
}

void frmSplash::keyPressEvent(QKeyEvent* event) {
    if (!event->text().isEmpty())  // a key that produces a character; not a modifier alone
        fermer();
    else
        QWidget::keyPressEvent(event);
}

bool frmSplash::eventFilter(QObject* objet, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        fermer();
        // Consumed, so the press goes no further once the splash is closing.
        return true;
    }
    return QWidget::eventFilter(objet, event);
}

void frmSplash::fermer() {
    if (ferme_) return;  // the first closing event wins
    ferme_ = true;
    // Stopping the timer keeps it from firing after a key or click closed the splash; ferme_ would
    // also ignore it.
    Timer1_->stop();
    // For a moment no window is open: the program must not end then.
    const bool quitterApresDerniere = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    close();
    ouvrirPrincipale_();
    // Restored only after the main window exists, so closing that window later ends the program as
    // before.
    QApplication::setQuitOnLastWindowClosed(quitterApresDerniere);
}

}  // namespace pelvaro
