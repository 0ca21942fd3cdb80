// The About window: name, version, credits, and the system-information command.
#pragma once

#include <QDialog>

namespace pelvaro {

class ServicesFenetres;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(ServicesFenetres& services, QWidget* parent = nullptr);

    static QString texteVersion();

public slots:
    void StartSysInfo();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void creerCredits();

    ServicesFenetres& services_;
};

}  // namespace pelvaro
