// The splash window: shown at start-up, closed by its timer, a click or a key, after which
// the main window is created, once.
#pragma once

#include <QWidget>
#include <functional>

class QTimer;

namespace pelvaro {

class frmSplash : public QWidget {
    Q_OBJECT
public:
    // `ouvrirPrincipale` creates and shows the main window; it is called exactly once.
    explicit frmSplash(std::function<void()> ouvrirPrincipale, QWidget* parent = nullptr);

    QTimer* minuterie() const { return Timer1_; }

public slots:
    void fermer();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* objet, QEvent* event) override;

private:
    std::function<void()> ouvrirPrincipale_;
    QTimer* Timer1_;
    bool ferme_ = false;
};

}  // namespace pelvaro
