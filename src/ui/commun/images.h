// The program's own pictures, drawn at run time: nothing to ship, sharp at any size.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace pelvaro {

QPixmap Logo(const QSize& taille);          // the "Λ" seal of the program
QPixmap SecondeImage(const QSize& taille);  // a column of letters, alpha to omega
QIcon IconeProgramme();                     // the installed icon, built into the program

}  // namespace pelvaro
